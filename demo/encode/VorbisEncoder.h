#pragma once

#include <cstddef>
#include <string>

// Ogg Vorbis encoding through libvorbis's encoder, for the demo game's music
// and voices and for the sound tests and benchmarks that need real Ogg
// files. The player itself only decodes.
namespace quilla::demo {

// Encodes `frames` frames of interleaved samples (-1..1; anything outside is
// clamped) at the given quality (-0.1 to 1.0). The stream serial is fixed by
// the caller so that the same samples always give the same bytes. Empty when
// the encoder refuses the channel count or rate.
std::string encodeVorbis(const float* samples, std::size_t frames, int channels, long rate,
                         float quality, int serial);

} // namespace quilla::demo
