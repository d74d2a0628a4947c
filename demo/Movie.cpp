// The movie archive: "op.mpg", the opening (800 x 600, played with ".movie"),
// "reel.avi", an old film leader (colour bars, then a countdown; AVI with
// MPEG-4 pictures and PCM sound), and "ed.mpg", the ending (played with
// ".movie2" beside "ed_sound.ogg" from the music archive). The pictures are
// drawn with the demo's surfaces and encoded with FFmpeg.
#include "demo/Audio.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Scenery.h"
#include "demo/Synth.h"
#include "demo/encode/MovieEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace quilla::demo {
namespace {

constexpr int kFps = 25;
constexpr int kAudioRate = 44100;

// Encodes `frames` pictures of `width` x `height` painted on a surface.
std::string encode(MovieContainer container, int width, int height, int frames, int bitRate,
                   const std::function<void(int, Surface&)>& paint, const Pcm* sound) {
    MovieRecipe recipe;
    recipe.container = container;
    recipe.width = width;
    recipe.height = height;
    recipe.fps = kFps;
    recipe.frames = frames;
    recipe.bitRate = bitRate;
    Surface canvas = blank(width, height);
    recipe.paint = [&](int f, std::uint32_t* pixels) {
        canvas.Clear();
        paint(f, canvas);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + std::size_t(y) * std::size_t(width), canvas.row32(y),
                        std::size_t(width) * 4);
    };
    if (sound) recipe.sound = sound->samples;
    return encodeMovie(recipe);
}

// The opening: the lighthouse at night, its lamp lighting up, the title.
void paintOpening(TextPainter& text, int f, Surface& s) {
    const double t = f / double(kFps);
    sky(s, 425, TimeOfDay::Night, 3);
    sea(s, 425, TimeOfDay::Night, 400);
    lighthouse(s, 550, 450, 275, t > 1.0);
    if (t > 1.0) {
        const double a = (t - 1.0) * 1.6;
        triangle(s, 550, 162, 550 + 750 * std::cos(a), 162 + 150 * std::sin(a) - 75,
                 550 + 750 * std::cos(a), 162 + 150 * std::sin(a) + 75, rgb(255, 240, 180), 90);
    }
    const int alpha = std::clamp(int((t - 1.5) * 200), 0, 255);
    if (alpha > 0)
        text.centred(s, {0, 450, 800, 575}, "クイラ・ベレトン", 64, rgb(255, 250, 230), Shadow::On,
                     alpha);
}

// The reel: a second of colour bars, then a film leader counting 3, 2, 1.
constexpr int kReelWidth = 320;
constexpr int kReelHeight = 240;
constexpr std::uint32_t kBars[] = {rgb(192, 192, 192), rgb(192, 192, 0), rgb(0, 192, 192),
                                   rgb(0, 192, 0),     rgb(192, 0, 192), rgb(192, 0, 0),
                                   rgb(0, 0, 192)};

void paintReel(TextPainter& text, int f, Surface& s) {
    if (f < kFps) {
        for (int i = 0; i < 7; ++i)
            fillRect(s, {i * kReelWidth / 7, 0, (i + 1) * kReelWidth / 7, kReelHeight}, kBars[i]);
        return;
    }
    const int second = (f - kFps) / kFps;
    const double sweep = ((f - kFps) % kFps) / double(kFps) * 2 * M_PI;
    fillRect(s, {0, 0, kReelWidth, kReelHeight}, rgb(150, 140, 120));
    disc(s, 160, 120, 90, rgb(210, 200, 180));
    disc(s, 160, 120, 80, rgb(150, 140, 120));
    triangle(s, 160, 120, 160 + 110 * std::sin(sweep), 120 - 110 * std::cos(sweep),
             160 + 110 * std::sin(sweep + 0.3), 120 - 110 * std::cos(sweep + 0.3), rgb(90, 80, 70),
             200);
    const char* numbers[] = {"3", "2", "1"};
    text.centred(s, {0, 60, kReelWidth, 180}, numbers[std::min(second, 2)], 96, rgb(30, 25, 20));
}

// The bars' steady tone, then a blip at each number.
Pcm reelSound() {
    Pcm pcm = silence(kAudioRate, 2, 4.0);
    for (std::size_t i = 0; i < std::size_t(kAudioRate); ++i)
        for (int c = 0; c < 2; ++c)
            pcm.add(i, c, 0.25f * float(std::sin(2 * M_PI * 1000.0 * double(i) / kAudioRate)));
    for (int k = 1; k <= 3; ++k)
        for (std::size_t i = 0; i < std::size_t(kAudioRate / 10); ++i)
            for (int c = 0; c < 2; ++c)
                pcm.add(std::size_t(k * kAudioRate) + i, c,
                        0.25f * float(std::sin(2 * M_PI * 880.0 * double(i) / kAudioRate)));
    return pcm;
}

// The ending: dawn over the snow hill, a footprint trail and the words.
void paintEnding(TextPainter& text, int f, Surface& s) {
    const double t = f / double(kFps);
    sky(s, 150, t < 1.5 ? TimeOfDay::Dawn : TimeOfDay::Day, 4);
    hills(s, 180, 50, 60, 1.0, rgb(230, 235, 250));
    snowGround(s, 180);
    for (int k = 0; k < std::min(8, int(t * 4)); ++k)
        disc(s, 60 + k * 28, 220 - k * 3 + (k % 2) * 6, 4, rgb(170, 180, 210));
    const int alpha = std::clamp(int((t - 1.0) * 200), 0, 255);
    if (alpha > 0)
        text.centred(s, {0, 60, 320, 100}, "おしまい", 26, rgb(60, 60, 100), Shadow::Off, alpha);
}

Pcm openingSound() {
    Pcm pcm = silence(kAudioRate, 2, 3.2);
    Random random(41);
    for (int k = 0; k < 8; ++k)
        playNote(pcm, Instrument::Bell, 0.2 + k * 0.35, 0.9, noteFrequency(60 + (k * 5) % 12 + 12),
                 0.3f, k % 2 ? 0.4f : -0.4f, random);
    playNote(pcm, Instrument::Pad, 0, 3.2, noteFrequency(48), 0.2f, 0, random);
    normalise(pcm, 0.7f);
    return pcm;
}

} // namespace

void addMovies(DemoArchives& archives, TextPainter& text) {
    const Pcm opening = openingSound();
    archives.add("mov", "op.mpg",
                 encode(
                     MovieContainer::MpegSystem, 800, 600, 3 * kFps, 2500000,
                     [&](int f, Surface& s) { paintOpening(text, f, s); }, &opening));
    const Pcm reel = reelSound();
    archives.add("mov", "reel.avi",
                 encode(
                     MovieContainer::Avi, kReelWidth, kReelHeight, 4 * kFps, 600000,
                     [&](int f, Surface& s) { paintReel(text, f, s); }, &reel));
    archives.add("mov", "ed.mpg",
                 encode(
                     MovieContainer::MpegSystem, 320, 240, 3 * kFps, 900000,
                     [&](int f, Surface& s) { paintEnding(text, f, s); }, nullptr));
}

} // namespace quilla::demo
