/*
 * Fills a table of FFmpeg function pointers, either from the functions linked into the program or
 * by opening the shared libraries at run time. Both variants of Loaded expand the same function
 * list in their constructor, so a function added to that list is picked up by both. get() builds a
 * single Loaded on first use and keeps its outcome, success or failure, for good.
 */
#include "media/movie/FfmpegLibrary.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#ifndef QUILLA_FFMPEG_LINKED
#include <dlfcn.h>
#endif

namespace quilla {

namespace {

#ifdef QUILLA_FFMPEG_LINKED
// Built with FFmpeg linked in (the browser, which loads no libraries at run
// time): the functions are simply the program's own.
struct Loaded {
    FfmpegLibrary library;
    bool ok = true;
    std::string why;

    Loaded() {
#define QUILLA_FFMPEG_TAKE(lib, name) library.name = &::name;
        QUILLA_FFMPEG_FUNCTIONS(QUILLA_FFMPEG_TAKE)
#undef QUILLA_FFMPEG_TAKE
    }
};
#else

// Records only the first failure, so later ones do not hide it. RTLD_NOW makes unresolved symbols
// fail here instead of in the middle of a call.
void* openLibrary(const char* file, std::string& why) {
    // Kept for the life of the process: frames and contexts made by a
    // library must never outlive its code.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle && why.empty()) {
        const char* error = dlerror();
        why = std::string("the movie library ") + file + " could not be loaded" +
              (error ? std::string(": ") + error : std::string());
    }
    return handle;
}

struct Loaded {
    FfmpegLibrary library;
    bool ok = false;
    std::string why;

    Loaded() {
        const auto files = FfmpegLibrary::libraryFiles();
        // These variable names must match the first column of the function list, because the
        // lookup macro passes that column to dlsym as the handle.
        void* avutil = openLibrary(files[0], why);
        void* avcodec = openLibrary(files[1], why);
        void* avformat = openLibrary(files[2], why);
        void* swresample = openLibrary(files[3], why);
        void* swscale = openLibrary(files[4], why);
        if (!why.empty()) return;
#define QUILLA_FFMPEG_LOOKUP(lib, name)                                                            \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(lib, #name));                    \
    if (!library.name) {                                                                           \
        why = "the movie libraries lack " #name;                                                   \
        return;                                                                                    \
    }
        // The first missing function returns from the constructor with ok still false, so get()
        // never hands out a half-filled table.
        QUILLA_FFMPEG_FUNCTIONS(QUILLA_FFMPEG_LOOKUP)
#undef QUILLA_FFMPEG_LOOKUP
        ok = true;
    }
};
#endif

} // namespace

std::array<const char*, 5> FfmpegLibrary::libraryFiles() {
    // AV_STRINGIFY expands the version macro before quoting it, and adjacent literals join, so
    // major version N gives "libavutil.so.N".
    return {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
            "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
            "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)};
}

const FfmpegLibrary* FfmpegLibrary::get(std::string* why) {
    // Initialisation of a local static is thread-safe: simultaneous first callers wait for one
    // load. On success the reason copied out is empty.
    static const Loaded loaded;
    if (why) *why = loaded.why;
    return loaded.ok ? &loaded.library : nullptr;
}

} // namespace quilla
