// The voice archive: one mono file for every voice the scripts name
// (".message" voices and ".playVoice"), each named with its speaker's
// voice-owner code ("or0001.ogg" is Oru's). The voices are made of
// vowel-like syllables with pauses between them, so that their level rises
// and falls as speech does and the mouths of the standing pictures move.
#include "demo/Audio.h"
#include "demo/Characters.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/EmbeddedScripts.h"
#include "demo/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

namespace quilla::demo {
namespace {

constexpr int kRate = 44100;

// "xx0000.ogg": two lower-case letters, four digits.
bool isVoiceName(std::string_view token) {
    if (token.size() != 10 || token.substr(6) != ".ogg") return false;
    for (int i = 0; i < 6; ++i) {
        const unsigned char c = std::uint8_t(token[std::size_t(i)]);
        if (i < 2 ? !std::islower(c) : !std::isdigit(c)) return false;
    }
    return true;
}

std::set<std::string> voicesNamedByScripts() {
    std::set<std::string> names;
    for (std::size_t i = 0; i < kEmbeddedScriptCount; ++i) {
        std::string_view text = kEmbeddedScripts[i].text;
        std::size_t start = 0;
        for (std::size_t at = 0; at <= text.size(); ++at) {
            const bool end = at == text.size() || text[at] == ' ' || text[at] == '\t' ||
                             text[at] == '\n' || text[at] == '\r';
            if (!end) continue;
            if (isVoiceName(text.substr(start, at - start)))
                names.emplace(text.substr(start, at - start));
            start = at + 1;
        }
    }
    return names;
}

// Formant pairs of the five Japanese vowels a i u e o.
constexpr double kFormants[5][2] = {{800, 1200}, {300, 2300}, {350, 1300}, {500, 1900}, {500, 900}};

Pcm speak(double pitch, std::uint32_t seed) {
    Random random(seed);
    const int syllables = 6 + random.next() % 8;
    Pcm pcm = silence(kRate, 1, 0.1 + syllables * 0.27);
    double at = 0.05;
    for (int s = 0; s < syllables; ++s) {
        const double length = 0.1 + (random.next() % 80) / 1000.0;
        const auto& f = kFormants[random.next() % 5];
        // Intonation falls through the phrase and lifts at the end.
        const double f0 = pitch * (1.1 - 0.25 * s / syllables + (s == syllables - 1 ? 0.15 : 0.0));
        const float loud = 0.5f + float(random.next() % 50) / 100.0f;
        const std::size_t first = std::size_t(at * kRate), count = std::size_t(length * kRate);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = double(i) / kRate;
            const double env = std::sin(M_PI * t / length);
            double v = 0;
            for (int h = 1; h * f0 < 4000; ++h) {
                const double hz = h * f0;
                const double weight = std::exp(-std::pow((hz - f[0]) / 150, 2)) +
                                      0.7 * std::exp(-std::pow((hz - f[1]) / 250, 2)) + 0.15 / h;
                v += weight * std::sin(2 * M_PI * hz * t);
            }
            pcm.add(first + i, 0, float(v * env * loud));
        }
        at += length + (random.next() % 4 == 0 ? 0.12 : 0.04);
    }
    // The buffer was sized for the longest phrase; end shortly after the
    // last syllable.
    pcm.samples.resize(std::min(pcm.samples.size(), std::size_t((at + 0.05) * kRate)));
    normalise(pcm, 0.8f);
    return pcm;
}

} // namespace

void addVoices(DemoArchives& archives) {
    int serial = 400;
    for (const std::string& name : voicesNamedByScripts()) {
        double pitch = 250;
        for (const Character& c : kCast)
            if (name.compare(0, 2, c.voice) == 0) pitch = c.voicePitch;
        const std::uint32_t seed =
            std::uint32_t(std::stoi(name.substr(2, 4))) * 31u + std::uint32_t(name[0]) * 7u;
        archives.add("voice", name, encodeOgg(speak(pitch, seed), 0.0f, serial++));
    }
}

} // namespace quilla::demo
