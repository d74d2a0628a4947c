#pragma once

#include "media/surface/Surface.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

// One entry of an animation file: a frame picture of a part, or (without
// pixels) the script of the part's frame sequence.
struct AnimationEntry {
    std::string header; // part name, one blank, kind
    std::string part;   // up to the first blank
    std::string kind;   // the rest
    int x = 0;          // the frame's place inside its picture
    int y = 0;
    // The frame's pixels, none for a script entry or a pixel layout that
    // surfaces cannot hold.
    std::unique_ptr<Surface> picture;
    bool hasPixels = false;
};

// An animation file read as far as it is sound.
struct AnimationFile {
    std::vector<AnimationEntry> entries;
    // False when the header was bad or an entry was damaged or cut short;
    // the entries before the damage are kept.
    bool complete = false;
};

// The animation file name of a picture: everything from the first "."
// replaced by ".ani"; empty for a name without ".".
std::string animationFileName(std::string_view pictureName);

// Parses animation file bytes: a version of 256, an entry count, four unused
// bytes, then each entry as a zero-ended header text, five little-endian
// 16-bit fields (width, height, bits per pixel, x, y) and the pixels, rows
// top to bottom without padding. Every size is checked against the bytes
// that are there before anything is allocated.
AnimationFile parseAnimationFile(std::string_view bytes);

} // namespace quilla
