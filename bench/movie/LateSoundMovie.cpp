// Writes a movie whose sound comes late: one solid picture after another at
// the given size, and a single short sound packet SOUND_AT seconds in, so a
// player that waits for the sound before showing pictures queues seconds of
// them. For measuring a player's memory and pass times on such input:
//   quilla-late-sound-movie OUT.mpg WIDTH HEIGHT SECONDS SOUND_AT
#include "demo/encode/MovieEncoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s OUT.mpg WIDTH HEIGHT SECONDS SOUND_AT\n", argv[0]);
        return 2;
    }
    quilla::demo::MovieRecipe recipe;
    recipe.width = std::atoi(argv[2]);
    recipe.height = std::atoi(argv[3]);
    recipe.fps = 25;
    recipe.frames = static_cast<int>(std::atof(argv[4]) * recipe.fps);
    recipe.bitRate = 400000;
    recipe.paint = [&](int f, std::uint32_t* pixels) {
        // A new colour each second: the pictures between cost the encoder
        // next to nothing, as in a still title card.
        const std::uint32_t colour = (f / 25) % 2 ? 0xFF3060A0u : 0xFFA06030u;
        for (long i = 0; i < long(recipe.width) * recipe.height; ++i)
            pixels[i] = colour;
    };
    // One MP2 frame's worth of a tone.
    recipe.sound.resize(2 * 1152);
    for (std::size_t i = 0; i < recipe.sound.size() / 2; ++i)
        recipe.sound[2 * i] = recipe.sound[2 * i + 1] =
            float(0.3 * std::sin(2 * M_PI * 441.0 * double(i) / 44100));
    recipe.soundStart = static_cast<std::int64_t>(std::atof(argv[5]) * 44100);
    const std::string bytes = quilla::demo::encodeMovie(recipe);
    if (bytes.empty()) {
        std::fprintf(stderr, "the encoder refused the movie\n");
        return 1;
    }
    std::ofstream(argv[1], std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    std::printf("%s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
