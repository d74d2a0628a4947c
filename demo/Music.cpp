// The music archive: 25 short tracks "BGM_01.ogg" to "BGM_25.ogg", 44100 Hz
// stereo, each with its own key, mode, tempo and instruments; "BGM_05.saf"
// loops track 5 from its second bar; track 11 is the intro that scripts
// start as "BGM_11.ogg:BGM_12.ogg", with "BGM_12.saf" for the looping part;
// and "ed_sound.ogg", the separate sound track of the ending movie.
#include "demo/Audio.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace quilla::demo {
namespace {

constexpr int kRate = 44100;
// Silence and ringing after the last bar.
constexpr double kTailSeconds = 0.6;

struct Track {
    int root; // MIDI note of the key
    bool minor;
    int bpm;
    Instrument lead;
    Instrument chords;
    int progression; // index into kProgressions
};

// Chord roots as scale degrees (0-based), one per bar.
constexpr std::array<std::array<int, 4>, 6> kProgressions = {{
    {0, 4, 5, 3}, // I V vi IV
    {0, 5, 3, 4}, // I vi IV V
    {5, 3, 0, 4}, // vi IV I V
    {0, 3, 4, 0}, // I IV V I
    {0, 6, 5, 4}, // i VII VI V (minor feel)
    {3, 4, 2, 5}, // IV V iii vi
}};
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

constexpr std::array<Track, 25> kTracks = {{
    {60, false, 120, Instrument::Pluck, Instrument::Pad, 0},    // 01 港の灯り
    {64, false, 96, Instrument::Bell, Instrument::Pad, 1},      // 02 雪の車窓
    {62, false, 132, Instrument::Square, Instrument::Organ, 3}, // 03 海沿いの町
    {57, true, 80, Instrument::Flute, Instrument::Pad, 4},      // 04 灯台の影
    {65, true, 100, Instrument::Bell, Instrument::Organ, 2},    // 05 四つの灯り
    {67, false, 140, Instrument::Square, Instrument::Pluck, 0}, // 06 祭りの夜
    {55, true, 150, Instrument::Organ, Instrument::Bass, 4},    // 07 嵐
    {60, false, 88, Instrument::Flute, Instrument::Pad, 5},     // 08 プロローグ
    {62, false, 110, Instrument::Pluck, Instrument::Organ, 1},  // 09 灯りの歌
    {69, false, 92, Instrument::Bell, Instrument::Pad, 5},      // 10 雪蛍
    {64, false, 126, Instrument::Pluck, Instrument::Pad, 3},    // 11 旅人のギター（前奏）
    {64, false, 126, Instrument::Pluck, Instrument::Organ, 0},  // 12 旅人のギター
    {59, true, 72, Instrument::Bell, Instrument::Pad, 4},       // 13 凍った湖
    {53, false, 84, Instrument::Organ, Instrument::Pad, 3},     // 14 古い鐘
    {66, false, 116, Instrument::Flute, Instrument::Pluck, 1},  // 15 朝の桟橋
    {58, true, 98, Instrument::Square, Instrument::Pad, 2},     // 16 記録簿
    {61, true, 104, Instrument::Bell, Instrument::Organ, 4},    // 17 レンズ台
    {63, false, 100, Instrument::Flute, Instrument::Organ, 5},  // 18 トルマエ
    {60, false, 76, Instrument::Organ, Instrument::Pad, 0},     // 19 ふたりの灯台守
    {56, true, 90, Instrument::Bell, Instrument::Pad, 2},       // 20 雪の丘
    {68, false, 112, Instrument::Pluck, Instrument::Pad, 5},    // 21 足跡
    {60, true, 86, Instrument::Bell, Instrument::Pad, 4}, // 22 クイラ・ベレトン (title)
    {72, false, 144, Instrument::Square, Instrument::Pluck, 3}, // 23 ミーナ
    {52, true, 70, Instrument::Organ, Instrument::Bass, 2},     // 24 フェルドラ
    {62, false, 96, Instrument::Bell, Instrument::Organ, 1},    // 25 エンディング
}};

int scaleNote(const Track& t, int degree) {
    const auto& scale = t.minor ? kMinor : kMajor;
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int step = degree - octave * 7;
    return t.root + octave * 12 + scale[std::size_t(step)];
}

// Two to four bars, so that every track lasts a few seconds.
Pcm compose(const Track& t, std::uint32_t seed, double& barSeconds) {
    const double beat = 60.0 / t.bpm;
    barSeconds = 4 * beat;
    const int bars = std::clamp(int(6.0 / barSeconds), 2, 4);
    Pcm pcm = silence(kRate, 2, bars * barSeconds + kTailSeconds);
    Random random(seed);
    int degree = 7 + random.next() % 5; // the melody walks around the octave above the root
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = kProgressions[std::size_t(t.progression)][std::size_t(bar % 4)];
        const double at = bar * barSeconds;
        // Chord: root, third, fifth held through the bar.
        for (int k = 0; k < 3; ++k)
            playNote(pcm, t.chords, at, barSeconds * 0.98,
                     noteFrequency(scaleNote(t, chord + 2 * k)),
                     t.chords == Instrument::Pluck ? 0.18f : 0.10f, k == 1 ? -0.5f : 0.5f, random);
        // Bass on every beat (half notes when slow).
        const int step = t.bpm < 90 ? 2 : 1;
        for (int b = 0; b < 4; b += step)
            playNote(pcm, Instrument::Bass, at + b * beat, beat * step * 0.9,
                     noteFrequency(scaleNote(t, chord) - 24 + (b == 2 ? 7 : 0)), 0.25f, 0.0f,
                     random);
        // Melody: eighths and quarters stepping through the scale, landing on
        // a chord tone at the start of each bar.
        double pos = 0;
        while (pos < 4 - 1e-9) {
            const double length = (random.next() % 3 == 0) ? 1.0 : 0.5;
            if (pos == 0)
                degree = chord + 7 + 2 * (random.next() % 3);
            else
                degree = std::clamp(degree + (random.next() % 5) - 2, 3, 16);
            if (random.next() % 8 != 0)
                playNote(pcm, t.lead, at + pos * beat, length * beat * 0.95,
                         noteFrequency(scaleNote(t, degree)), 0.22f, -0.2f, random);
            pos += length;
        }
    }
    // The last chord rings out.
    playNote(pcm, t.chords, bars * barSeconds, 0.55, noteFrequency(scaleNote(t, 0)), 0.08f, 0.0f,
             random);
    normalise(pcm, 0.8f);
    return pcm;
}

} // namespace

void addMusic(DemoArchives& archives) {
    for (std::size_t i = 0; i < kTracks.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "BGM_%02d", int(i) + 1);
        double bar = 0;
        Pcm pcm = compose(kTracks[i], std::uint32_t(1000 + i), bar);
        archives.add("bgm", std::string(name) + ".ogg", encodeOgg(pcm, 0.1f, int(100 + i)));
        if (i == 4) // BGM_05: loops from the start of its second bar to the end
            archives.add("bgm", "BGM_05.saf", safFile(0, std::int32_t(bar * kRate), false));
        if (i == 11) // BGM_12, the looping part after BGM_11's intro: the last bar
            // ends the loop before the ringing tail, with a lapped jump
            archives.add(
                "bgm", "BGM_12.saf",
                safFile(std::int32_t(pcm.frames() - std::size_t(kTailSeconds * kRate)), 0, true));
    }
    double bar = 0;
    Pcm ending = compose({62, false, 80, Instrument::Bell, Instrument::Pad, 0}, 7777, bar);
    archives.add("bgm", "ed_sound.ogg", encodeOgg(ending, 0.1f, 200));
}

} // namespace quilla::demo
