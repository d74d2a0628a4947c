// Sound effects: looping surf, train and storm ".ogg" files in the effect
// archive, the cut-in's ".wav" beside them, and the interface sounds of the
// system archive as WAV: the game menu's cursor and click, the crossing
// bell and the configuration screen's three test sounds.
#include "demo/Audio.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Synth.h"

#include <algorithm>
#include <cmath>

namespace quilla::demo {
namespace {

float swell(float t) {
    return 0.35f + 0.65f * std::sin(float(M_PI) * t) * std::sin(float(M_PI) * t);
}
float gusts(float t) {
    return 0.5f + 0.5f * std::fabs(std::sin(float(M_PI) * 5 * t));
}
float whoosh(float t) {
    return std::sin(float(M_PI) * t);
}
// Looping sounds start and end at the same level so the loop does not click.
float edges(float t) {
    return std::min(1.0f, std::min(t, 1.0f - t) * 40.0f);
}

Pcm surf() {
    Pcm pcm = silence(22050, 2, 4.0);
    Random random(21);
    playNoise(pcm, 0, 4.0, 0.15f, 0.6f, random, swell);
    normalise(pcm, 0.7f);
    return pcm;
}

Pcm train() {
    Pcm pcm = silence(22050, 2, 2.0);
    Random random(22);
    playNoise(pcm, 0, 2.0, 0.04f, 0.9f, random, edges);
    // The rail joints: two knocks a bar.
    for (int k = 0; k < 4; ++k) {
        playNote(pcm, Instrument::Bass, k * 0.5, 0.12, 70, 0.6f, 0, random);
        playNote(pcm, Instrument::Bass, k * 0.5 + 0.14, 0.12, 66, 0.5f, 0, random);
    }
    normalise(pcm, 0.6f);
    return pcm;
}

Pcm storm() {
    Pcm pcm = silence(22050, 2, 3.0);
    Random random(23);
    playNoise(pcm, 0, 3.0, 0.5f, 0.5f, random, gusts);
    playNoise(pcm, 0, 3.0, 0.03f, 0.8f, random, edges);
    normalise(pcm, 0.7f);
    return pcm;
}

Pcm bell(double frequency, int rate, int channels, double seconds) {
    Pcm pcm = silence(rate, channels, seconds);
    Random random(24);
    playNote(pcm, Instrument::Bell, 0, seconds, frequency, 0.8f, 0, random);
    normalise(pcm, 0.7f);
    return pcm;
}

Pcm blip(double frequency, double seconds) {
    Pcm pcm = silence(22050, 1, seconds);
    Random random(25);
    playNote(pcm, Instrument::Square, 0, seconds, frequency, 0.5f, 0, random);
    normalise(pcm, 0.5f);
    return pcm;
}

Pcm cutinWhoosh() {
    Pcm pcm = silence(22050, 1, 0.6);
    Random random(26);
    playNoise(pcm, 0, 0.6, 0.6f, 0.8f, random, whoosh);
    normalise(pcm, 0.7f);
    return pcm;
}

Pcm testPhrase(Instrument instrument, int root) {
    Pcm pcm = silence(44100, 2, 1.4);
    Random random(27);
    for (int k = 0; k < 4; ++k)
        playNote(pcm, instrument, k * 0.3, 0.35, noteFrequency(root + (k == 3 ? 12 : k * 4)), 0.5f,
                 0, random);
    normalise(pcm, 0.7f);
    return pcm;
}

Pcm voiceTest() {
    Pcm pcm = silence(22050, 1, 1.0);
    Random random(28);
    for (int k = 0; k < 3; ++k)
        playNote(pcm, Instrument::Flute, k * 0.3, 0.25, 300 + k * 40, 0.6f, 0, random);
    normalise(pcm, 0.7f);
    return pcm;
}

} // namespace

void addSoundEffects(DemoArchives& archives) {
    archives.add("se", "se_wave.ogg", encodeOgg(surf(), 0.0f, 300));
    archives.add("se", "se_train.ogg", encodeOgg(train(), 0.0f, 301));
    archives.add("se", "se_storm.ogg", encodeOgg(storm(), 0.0f, 302));
    archives.add("se", "se_bell.ogg", encodeOgg(bell(880, 22050, 2, 1.5), 0.0f, 303));
    archives.add("se", "cutin_oru.wav", encodeWav(cutinWhoosh()));
    archives.add("sys", "cursor.wav", encodeWav(blip(1320, 0.06)));
    archives.add("sys", "click.wav", encodeWav(blip(880, 0.09)));
    archives.add("sys", "crossing.wav", encodeWav(bell(700, 22050, 1, 0.45)));
    archives.add("sys", "BGMtest.wav", encodeWav(testPhrase(Instrument::Organ, 60)));
    archives.add("sys", "SEtest.wav", encodeWav(bell(1000, 22050, 1, 0.8)));
    archives.add("sys", "VOICEtest.wav", encodeWav(voiceTest()));
}

} // namespace quilla::demo
