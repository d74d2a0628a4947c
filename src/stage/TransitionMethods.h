#pragma once

#include "media/surface/BlendKernels.h"

#include <array>
#include <cstdint>

namespace quilla {
class Random;
}

// Pixel kernels and tables behind the stage transitions. The fades exist as a
// plain scalar version, which defines the arithmetic, and as SSE2 versions
// that must give the same bytes (tests hold them to that).
namespace quilla::transition {

using blend::Isa;

// The block patterns divide the screen into 20 x 15 cells of 40 x 40 pixels.
constexpr int kCellColumns = 20;
constexpr int kCellRows = 15;
constexpr int kCellSide = 40;
constexpr int kCells = kCellColumns * kCellRows;
// A cell fills in ten growth stages of 4 pixels, one every 300 progress units.
constexpr int kCellStageUnits = 300;
constexpr int kCellStages = 10;
constexpr int kCellDone = kCellStageUnits * kCellStages;

using CellTable = std::array<int, kCells>;

// out = from + floor((to - from) x weight / 256) per colour channel, alpha
// 255. `weight` is 0 to 255.
void crossFadeRow(Isa isa, std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                  int count, int weight);
// The same with a weight per pixel: clamp(rule byte + offset, 0, 255).
// `offset` is progress - 256, so -256 to 255.
void ruleFadeRow(Isa isa, std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                 const std::uint8_t* rule, int count, int offset);
// Copies the pixels of `to` whose rule byte lies in [low, high].
void ruleWipeRow(std::uint32_t* out, const std::uint32_t* to, const std::uint8_t* rule, int count,
                 unsigned low, unsigned high);

// Start values of the cells (index 20 x row + column) of block pattern 0 to
// 10; 0 or below is a delay. Patterns 9 and 10 draw from `random`, which may
// be null (every draw is then 0). Patterns outside 0..10 start all at once.
CellTable blockStartValues(int pattern, Random* random);

// Zoom factor of step i (0 to 199): 1 + 99 i² / 199², from 1.0 to 100.0.
double zoomFactor(int i);

} // namespace quilla::transition
