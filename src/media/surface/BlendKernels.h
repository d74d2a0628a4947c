#pragma once

#include <cstdint>

// Row kernels behind the surface blends. Each exists as a plain scalar
// version, which is the definition of the arithmetic, and as vector versions
// chosen once at run time from what the processor offers. The vector versions
// must give the same bytes as the scalar ones; tests hold them to that.
namespace quilla::blend {

enum class Isa { Scalar, Sse2, Avx2 };

// The widest instruction set this processor runs (Scalar off x86).
Isa bestIsa();
// `wanted`, lowered to bestIsa() when the processor cannot run it.
Isa usable(Isa wanted);

// d = d + (((s - d) x w) >> 8) per channel (blue, green, red, alpha), w the
// source pixel's alpha, >> an arithmetic shift.
void alphaRow(Isa isa, std::uint32_t* dst, const std::uint32_t* src, int count);
// The same with w = (source alpha x opacity) >> 8, for opacity 1 to 254.
void opacityRow(Isa isa, std::uint32_t* dst, const std::uint32_t* src, int count, int opacity);
// Copies source pixels whose alpha is not 0.
void keyedRow(Isa isa, std::uint32_t* dst, const std::uint32_t* src, int count);

// Shorthands that use bestIsa().
void alphaRow(std::uint32_t* dst, const std::uint32_t* src, int count);
void opacityRow(std::uint32_t* dst, const std::uint32_t* src, int count, int opacity);
void keyedRow(std::uint32_t* dst, const std::uint32_t* src, int count);

} // namespace quilla::blend
