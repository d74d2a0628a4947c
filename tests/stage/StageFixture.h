#pragma once

#include "support/Pictures.h"

// Pictures, animation files and a picture source held in memory, for the
// stage's tests.

#include "media/surface/Surface.h"
#include "stage/PictureSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quilla::test {

// One pixel `src` drawn with its alpha over `dst`: per channel (alpha too)
// d + (((s - d) x source alpha) >> 8), the shift rounding toward minus
// infinity. An opaque picture over another thus keeps a trace of it.
inline std::uint32_t over(std::uint32_t dst, std::uint32_t src) {
    const int w = static_cast<int>(src >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((dst >> shift) & 0xFF);
        const int s = static_cast<int>((src >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(d + (((s - d) * w) >> 8)) << shift;
    }
    return out;
}

// Pictures and files by archive kind and name; counts decodes per name.
class MemoryPictureSource final : public PictureSource {
  public:
    void addPicture(PictureKind kind, const std::string& name, Surface picture) {
        pictures_[{kind, name}] = std::move(picture);
    }
    void addFile(PictureKind kind, const std::string& name, std::string bytes) {
        files_[{kind, name}] = std::move(bytes);
    }
    int loads(const std::string& name) const {
        auto it = loads_.find(name);
        return it == loads_.end() ? 0 : it->second;
    }
    const std::vector<std::string>& fileReads() const { return fileReads_; }

    bool loadPicture(PictureKind kind, std::string_view name, AlphaMode alpha,
                     Surface& out) override {
        ++loads_[std::string(name)];
        auto it = pictures_.find({kind, std::string(name)});
        if (it == pictures_.end()) return false;
        if (!out.CopyFrom(it->second)) return false;
        if (alpha == AlphaMode::Strip && out.is32())
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    out.row32(y)[x] |= 0xFF000000u;
        out.setName(std::string(name));
        return true;
    }
    FileBytes readFile(PictureKind kind, std::string_view name, std::size_t limit) override {
        fileReads_.emplace_back(name);
        FileBytes result;
        auto it = files_.find({kind, std::string(name)});
        if (it == files_.end()) return result;
        result.status =
            it->second.size() <= limit ? FileBytes::Status::Read : FileBytes::Status::Failed;
        if (result.status == FileBytes::Status::Read) result.bytes = it->second;
        return result;
    }

  private:
    std::map<std::pair<PictureKind, std::string>, Surface> pictures_;
    std::map<std::pair<PictureKind, std::string>, std::string> files_;
    std::map<std::string, int> loads_;
    std::vector<std::string> fileReads_;
};

// Builds animation file bytes entry by entry.
class AniWriter {
  public:
    // A frame of 32-bit pixels of one value.
    AniWriter& frame(const std::string& header, int w, int h, int x, int y, std::uint32_t argb) {
        std::string pixels;
        for (int i = 0; i < w * h; ++i)
            for (int b = 0; b < 4; ++b)
                pixels += static_cast<char>((argb >> (8 * b)) & 0xFF);
        return entry(header, w, h, 32, x, y, pixels);
    }
    // An entry without pixels: a sequence script.
    AniWriter& script(const std::string& header) { return entry(header, 0, 0, 32, 0, 0, ""); }
    AniWriter& entry(const std::string& header, int w, int h, int bits, int x, int y,
                     const std::string& pixels) {
        body_ += header;
        body_ += '\0';
        for (int v : {w, h, bits, x, y}) {
            body_ += static_cast<char>(v & 0xFF);
            body_ += static_cast<char>((v >> 8) & 0xFF);
        }
        body_ += pixels;
        ++count_;
        return *this;
    }
    std::string bytes(int version = 256) const {
        std::string out;
        for (int v : {version, count_}) {
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>((v >> 8) & 0xFF);
        }
        out += std::string(4, '\0');
        return out + body_;
    }

  private:
    std::string body_;
    int count_ = 0;
};

// Shift-JIS kind names of the animation files.
inline const std::string kEyeOpen = "\x8A\x4A\x82\xAB\x96\xDA";
inline const std::string kEyeHalf = "\x92\x86\x96\xDA";
inline const std::string kEyeClosed = "\x95\xC2\x82\xB6\x96\xDA";
inline const std::string kMouthOpen = "\x8A\x4A\x82\xAB\x8C\xFB";
inline const std::string kMouthHalf = "\x92\x86\x8C\xFB";
inline const std::string kMouthClosed = "\x95\xC2\x82\xB6\x8C\xFB";

} // namespace quilla::test
