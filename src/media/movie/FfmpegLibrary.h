#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <string>

namespace quilla {

// The FFmpeg functions the movie code calls: (library, function).
#define QUILLA_FFMPEG_FUNCTIONS(X)                                                                 \
    X(avutil, av_log_set_level)                                                                    \
    X(avutil, av_malloc)                                                                           \
    X(avutil, av_free)                                                                             \
    X(avutil, av_freep)                                                                            \
    X(avutil, av_rescale)                                                                          \
    X(avutil, av_rescale_q)                                                                        \
    X(avutil, av_frame_alloc)                                                                      \
    X(avutil, av_frame_clone)                                                                      \
    X(avutil, av_frame_unref)                                                                      \
    X(avutil, av_frame_free)                                                                       \
    X(avutil, av_channel_layout_default)                                                           \
    X(avutil, av_channel_layout_copy)                                                              \
    X(avutil, av_channel_layout_uninit)                                                            \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_unref)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avcodec, avcodec_find_decoder)                                                               \
    X(avcodec, avcodec_alloc_context3)                                                             \
    X(avcodec, avcodec_parameters_to_context)                                                      \
    X(avcodec, avcodec_open2)                                                                      \
    X(avcodec, avcodec_send_packet)                                                                \
    X(avcodec, avcodec_receive_frame)                                                              \
    X(avcodec, avcodec_free_context)                                                               \
    X(avformat, av_find_input_format)                                                              \
    X(avformat, avformat_alloc_context)                                                            \
    X(avformat, avformat_open_input)                                                               \
    X(avformat, avformat_find_stream_info)                                                         \
    X(avformat, av_find_best_stream)                                                               \
    X(avformat, av_read_frame)                                                                     \
    X(avformat, avformat_close_input)                                                              \
    X(avformat, avio_alloc_context)                                                                \
    X(avformat, avio_context_free)                                                                 \
    X(swresample, swr_alloc_set_opts2)                                                             \
    X(swresample, swr_init)                                                                        \
    X(swresample, swr_get_out_samples)                                                             \
    X(swresample, swr_convert)                                                                     \
    X(swresample, swr_free)                                                                        \
    X(swscale, sws_getCachedContext)                                                               \
    X(swscale, sws_scale)                                                                          \
    X(swscale, sws_freeContext)

// FFmpeg, loaded when the first movie opens rather than when the program
// starts: its libraries pull in well over a hundred more (every codec they
// were built with), which made up most of the start-up time of a program
// that may never play a movie. The members carry the functions' own names
// and types, so a call reads `av->avcodec_open2(...)`.
struct FfmpegLibrary {
#define QUILLA_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    QUILLA_FFMPEG_FUNCTIONS(QUILLA_FFMPEG_MEMBER)
#undef QUILLA_FFMPEG_MEMBER

    // The libraries, loaded on the first call (from any thread); none when a
    // library or one of its functions is missing, and then every later call
    // says so too. `why` (when given) receives the reason.
    static const FfmpegLibrary* get(std::string* why = nullptr);
    // The files loaded (avutil, avcodec, avformat, swresample, swscale), by
    // the names the build's headers were made for, so the functions found
    // have the types the code was compiled against.
    static std::array<const char*, 5> libraryFiles();
};

} // namespace quilla
