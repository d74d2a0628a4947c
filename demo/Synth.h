#pragma once

#include "demo/Audio.h"
#include "util/Random.h"

// A tiny synthesiser for the demo's music, effects and voices: each call
// mixes one note or noise burst into a buffer.
namespace quilla::demo {

enum class Instrument { Bell, Pluck, Square, Organ, Pad, Bass, Flute };

// Frequency of a MIDI note number (69 = A 440 Hz).
double noteFrequency(int midi);

// Mixes a note starting at `start` seconds, lasting `length` seconds, into
// every channel with the given pan (-1 left .. 1 right).
void playNote(Pcm& pcm, Instrument instrument, double start, double length, double frequency,
              float volume, float pan, Random& random);
// Filtered noise (surf, wind, rumble): `brightness` 0..1 sets how much high
// frequency passes; the level follows `envelope(t)` with t from 0 to 1.
void playNoise(Pcm& pcm, double start, double length, float brightness, float volume,
               Random& random, float (*envelope)(float t));

} // namespace quilla::demo
