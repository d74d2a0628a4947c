#pragma once

// Small movies made in the test with the demo's encoder: each picture is one
// solid colour of a cycle of well-separated colours, so a test can tell which
// picture is on screen; the sound, when asked for, is a steady sine tone.

#include "demo/encode/MovieEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace quilla::test {

// The colour of picture `n` (0x00RRGGBB).
inline std::uint32_t movieColour(int n) {
    static const std::uint32_t colours[] = {0xE02020, 0x20E020, 0x2020E0, 0xE0E020,
                                            0x20E0E0, 0xE020E0, 0xF0F0F0, 0x101010};
    return colours[static_cast<unsigned>(n) % 8];
}

// Whether two colours agree within the losses of encoding.
inline bool nearColour(std::uint32_t a, std::uint32_t b, int tolerance = 40) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

struct TestMovie {
    demo::MovieContainer container = demo::MovieContainer::MpegSystem;
    int frames = 25;
    int width = 64;
    int height = 48;
    int fps = 25;
    double toneAmplitude = 0; // 0: no sound stream
    double toneSeconds = -1;  // -1: as long as the pictures
    double toneStart = 0;     // seconds after the first picture
    bool video = true;
};

inline std::string makeMovie(const TestMovie& m) {
    demo::MovieRecipe recipe;
    recipe.container = m.container;
    recipe.width = m.width;
    recipe.height = m.height;
    recipe.fps = m.fps;
    recipe.frames = m.frames;
    recipe.video = m.video;
    recipe.bitRate = 400000;
    recipe.paint = [&](int f, std::uint32_t* pixels) {
        for (int i = 0; i < m.width * m.height; ++i)
            pixels[i] = 0xFF000000u | movieColour(f);
    };
    if (m.toneAmplitude > 0) {
        const double seconds = m.toneSeconds >= 0 ? m.toneSeconds : double(m.frames) / m.fps;
        const auto n = static_cast<std::size_t>(seconds * 44100);
        recipe.sound.resize(2 * n);
        recipe.soundStart = static_cast<std::int64_t>(m.toneStart * 44100);
        for (std::size_t i = 0; i < n; ++i)
            recipe.sound[2 * i] = recipe.sound[2 * i + 1] = static_cast<float>(
                m.toneAmplitude * std::sin(2 * M_PI * 441.0 * double(i) / 44100));
    }
    return demo::encodeMovie(recipe);
}

inline std::string colourMovie(int frames,
                               demo::MovieContainer container = demo::MovieContainer::MpegSystem) {
    TestMovie m;
    m.frames = frames;
    m.container = container;
    return makeMovie(m);
}

} // namespace quilla::test
