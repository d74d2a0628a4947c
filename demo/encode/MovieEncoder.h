#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Movie encoding through FFmpeg, for the demo game's movies and for the tests,
// fuzzer seeds and benchmarks that need real movie files. The player itself
// only decodes.
namespace quilla::demo {

enum class MovieContainer {
    MpegSystem, // MPEG-1 video (and MP2 sound) in an MPEG-1 system stream
    Avi,        // MPEG-4 part 2 video (and 16-bit PCM sound) in AVI
};

struct MovieRecipe {
    MovieContainer container = MovieContainer::MpegSystem;
    int width = 320;
    int height = 240;
    int fps = 25;
    int frames = 25;
    // Paints picture `frame` as 0xAARRGGBB pixels, `width` a row.
    std::function<void(int frame, std::uint32_t* pixels)> paint;
    // Interleaved stereo at 44100 Hz (-1..1); no sound stream when empty.
    std::vector<float> sound;
    // Where the sound starts, in samples from the first picture: it is
    // stamped and interleaved there (a movie whose sound comes late).
    std::int64_t soundStart = 0;
    int bitRate = 900000;
    // False: the sound alone, with no picture stream (a broken movie).
    bool video = true;
};

// The movie's bytes; empty when an encoder is missing or refuses the recipe.
// The same recipe always gives the same bytes.
std::string encodeMovie(const MovieRecipe& recipe);

} // namespace quilla::demo
