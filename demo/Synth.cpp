/*
 * Computes notes and noise sample by sample and adds them to a buffer the caller owns, so that
 * calls can be layered. A note is a waveform times an envelope times a volume for each channel,
 * except for the plucked string, which comes out of a delay line. Sums are not limited here;
 * callers level the finished buffer. Plucks and noise draw from the generator passed in, so
 * changing the order of such calls changes the sound.
 */
#include "demo/Synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quilla::demo {
namespace {

constexpr double kTau = 6.283185307179586;

// Attack, decay and release shape of each instrument at time t of a note
// lasting `length` seconds.
float envelope(Instrument instrument, double t, double length) {
    // The release takes 80 ms, or 30 percent of a shorter note: 18 ms of one lasting 0.06 s. It
    // brings the level down to zero at the end, which avoids a click.
    const double release = std::min(0.08, length * 0.3);
    const double tail = t > length - release ? std::max(0.0, (length - t) / release) : 1.0;
    switch (instrument) {
    case Instrument::Bell:
        return float(std::min(1.0, t / 0.004) * std::exp(-3.0 * t) * tail);
    case Instrument::Pluck:
        return float(std::min(1.0, t / 0.002) * std::exp(-4.0 * t) * tail);
    case Instrument::Pad:
        return float(std::min(1.0, t / 0.35) * tail);
    case Instrument::Flute:
        // The sine makes the level waver between 0.7 and 1 five times a second.
        return float(std::min(1.0, t / 0.06) * (0.85 + 0.15 * std::sin(kTau * 5 * t)) * tail);
    case Instrument::Bass:
        return float(std::min(1.0, t / 0.01) * std::exp(-1.5 * t) * tail);
    default:
        return float(std::min(1.0, t / 0.01) * (0.7 + 0.3 * std::exp(-6 * t)) * tail);
    }
}

// One sample of the waveform at phase p (in cycles).
float wave(Instrument instrument, double p) {
    const double x = kTau * p;
    switch (instrument) {
    case Instrument::Bell:
        // The overtones are not whole multiples of the base, which gives the metallic ring. For
        // the same reason p must keep counting up: wrapping it to 0 to 1 would make these partials
        // jump.
        return float(std::sin(x) + 0.4 * std::sin(2.76 * x) + 0.2 * std::sin(5.4 * x));
    case Instrument::Square:
        // The first four odd harmonics of a square wave, each divided by its number.
        return float(std::sin(x) + std::sin(3 * x) / 3 + std::sin(5 * x) / 5 +
                     std::sin(7 * x) / 7) *
               0.8f;
    case Instrument::Organ:
        return float(std::sin(x) + 0.5 * std::sin(2 * x) + 0.3 * std::sin(3 * x) +
                     0.2 * std::sin(4 * x)) *
               0.6f;
    case Instrument::Pad:
        return float(std::sin(x) + 0.5 * std::sin(2 * x) + 0.33 * std::sin(3 * x) +
                     0.25 * std::sin(4 * x) + 0.2 * std::sin(5 * x)) *
               0.5f;
    case Instrument::Bass:
        return float(std::sin(x) + 0.3 * std::sin(2 * x));
    case Instrument::Flute:
        return float(std::sin(x) + 0.1 * std::sin(2 * x));
    default:
        return float(std::sin(x));
    }
}

} // namespace

// Note 69 is 440 Hz and 12 steps double the frequency, so 60 gives about 261.6 Hz.
double noteFrequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void playNote(Pcm& pcm, Instrument instrument, double start, double length, double frequency,
              float volume, float pan, Random& random) {
    const std::size_t first = std::size_t(start * pcm.rate);
    const std::size_t count = std::size_t(length * pcm.rate);
    // Panning only lowers the far side: at pan 0.5 the left gets half the volume and the right all
    // of it. pan should stay within -1 to 1, as beyond that one gain turns negative. A mono buffer
    // gets the left value alone.
    const float left = volume * std::min(1.0f, 1.0f - pan),
                right = volume * std::min(1.0f, 1.0f + pan);
    if (instrument == Instrument::Pluck) {
        // Karplus-Strong: a burst of noise in a delay line, averaged as it
        // circulates, sounds like a plucked string.
        const std::size_t period = std::max<std::size_t>(2, std::size_t(pcm.rate / frequency));
        // The line holds one period of the tone: 441 Hz at a rate of 44100 makes 100 samples. It
        // needs at least two, since each sample is averaged with its neighbour.
        std::vector<float> line(period);
        for (float& v : line)
            v = float(random.next()) / Random::max * 2.0f - 1.0f;
        std::size_t at = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const float v = line[at];
            const std::size_t next = (at + 1) % period;
            // Twice 0.498 is just under 1, so each pass loses a little and the string dies away;
            // the averaging dulls the high tones first.
            line[at] = 0.498f * (v + line[next]);
            at = next;
            const float e = envelope(Instrument::Pluck, double(i) / pcm.rate, length) * v;
            pcm.add(first + i, 0, e * left);
            if (pcm.channels > 1) pcm.add(first + i, 1, e * right);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / pcm.rate;
        // Pads are slightly detuned between the ears for width.
        const double detune = instrument == Instrument::Pad ? 1.003 : 1.0;
        const float e = envelope(instrument, t, length);
        pcm.add(first + i, 0, e * left * wave(instrument, frequency * t));
        if (pcm.channels > 1)
            pcm.add(first + i, 1, e * right * wave(instrument, frequency * detune * t));
    }
}

void playNoise(Pcm& pcm, double start, double length, float brightness, float volume,
               Random& random, float (*shape)(float t)) {
    const std::size_t first = std::size_t(start * pcm.rate);
    const std::size_t count = std::size_t(length * pcm.rate);
    // Filter memory for each channel, with room for two, so pcm.channels must not exceed 2.
    float low[2] = {0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        // shape receives the position within the noise, from 0 up to just below 1, not a time in
        // seconds.
        const float level = volume * shape(float(i) / float(count));
        for (int c = 0; c < pcm.channels; ++c) {
            const float white = float(random.next()) / Random::max * 2.0f - 1.0f;
            // A simple low-pass: the value moves towards the new noise by the given share.
            // Brightness 1 passes the noise unchanged, 0.03 leaves a dull rumble, and the lower
            // limit keeps it from standing still.
            low[c] += (white - low[c]) * std::clamp(brightness, 0.01f, 1.0f);
            pcm.add(first + i, c, low[c] * level);
        }
    }
}

} // namespace quilla::demo
