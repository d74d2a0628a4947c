#pragma once

#include <cstdint>

namespace quilla {

// Volumes are percentages 0 to 100; the device works in hundredths of a
// decibel (0 full, -10000 silence). These conversions are the one place that
// maps between the two, so every channel, effect and menu sounds alike.
namespace volume {

inline constexpr int kSilence = -10000; // hundredths of a decibel
inline constexpr int kPanFullLeft = -10000;
inline constexpr int kPanFullRight = 10000;

// V[p]: -10000 for p <= 0, trunc(2000 x log10(p / 100)) for 1..99, 0 from 100.
int centibels(int percent);

// A pan position -100..100 in device pan units: 0 centre, V[100 - q] for
// q > 0 (the right side attenuated, so the sound moves left), -V[100 + q] for
// q < 0 (the left side attenuated). Values beyond the range saturate at
// the nearer end, so an out-of-range pan never jumps to the other speaker.
int panUnits(int q);

// The linear gain of an attenuation in hundredths of a decibel, as a 16.16
// fixed-point factor (65536 = unity). -10000 and below are silence.
std::int32_t gainQ16(int centibels);

// The attenuation of each side for a device pan value: a negative pan
// attenuates the right side by its magnitude, a positive one the left side.
inline int leftAttenuation(int panUnits) {
    return panUnits > 0 ? -panUnits : 0;
}
inline int rightAttenuation(int panUnits) {
    return panUnits < 0 ? panUnits : 0;
}

} // namespace volume
} // namespace quilla
