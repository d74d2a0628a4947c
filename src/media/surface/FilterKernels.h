#pragma once

#include "media/surface/BlendKernels.h"

#include <cstdint>

// Row kernels behind the colour filters, in the same shape as the blend
// kernels: a plain scalar version that defines the arithmetic and vector
// versions chosen at run time that must give the same bytes. Every kernel
// leaves pixels with alpha 0 untouched and keeps the alpha of the others.
namespace quilla::filter {

using blend::Isa;

// Per colour channel, p the pixel's value and f the filter colour's:
// p < 128: 2 x ((p x f + 255) >> 8), otherwise
// 255 - 2 x (((255 - p) x (255 - f) + 255) >> 8). The filter's alpha is unused.
void overlayRow(Isa isa, std::uint32_t* row, int count, std::uint32_t filter);
// Per colour channel: 254 - (((255 - p) x (255 - f)) >> 8), so white stays 254.
void screenRow(Isa isa, std::uint32_t* row, int count, std::uint32_t filter);

// The colour adjustment's 16.16 weights: each channel c becomes
// (r x aR + g x aG + b x aB + c x k) >> 16 (arithmetic shift), limited to
// 0..255. The kernels compute in 32 bits, so the caller keeps
// 255 x (|aR| + |aG| + |aB| + |k|) below 2^31.
struct HsvWeights {
    std::int32_t aR, aG, aB, k;
};
void hsvRow(Isa isa, std::uint32_t* row, int count, const HsvWeights& weights);

// Shorthands that use blend::bestIsa().
void overlayRow(std::uint32_t* row, int count, std::uint32_t filter);
void screenRow(std::uint32_t* row, int count, std::uint32_t filter);
void hsvRow(std::uint32_t* row, int count, const HsvWeights& weights);

} // namespace quilla::filter
