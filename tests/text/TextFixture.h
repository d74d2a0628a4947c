#pragma once

// Shared pieces of the text tests: one font library (fontconfig is slow to
// start), pictures made in code, and the blend the drawing code must match.

#include "media/font/FontLibrary.h"
#include "media/font/GlyphFont.h"
#include "media/surface/Surface.h"
#include "text/TextPictures.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quilla::test {

inline std::string sj(std::string_view utf8) {
    return sjis::fromUtf8(utf8);
}

// The Shift-JIS code of one character given in UTF-8.
inline int code(std::string_view utf8) {
    const std::string s = sj(utf8);
    if (s.size() == 1) return static_cast<std::uint8_t>(s[0]);
    return static_cast<std::uint8_t>(s[0]) << 8 | static_cast<std::uint8_t>(s[1]);
}

inline font::FontLibrary& sharedFonts() {
    static font::FontLibrary library;
    return library;
}

// A 32-bit picture filled with one raw 0xAARRGGBB value.
inline std::unique_ptr<Surface> solid(int width, int height, std::uint32_t raw) {
    auto s = std::make_unique<Surface>();
    EXPECT_TRUE(s->Create(width, height, 32));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s->row32(y)[x] = raw;
    return s;
}

// One channel of d + (((s - d) x w) >> 8).
inline int blendChannel(int d, int s, int w) {
    return d + (((s - d) * w) >> 8);
}

// Pictures by name, made by the test.
class MemoryTextPictures final : public TextPictures {
  public:
    void add(const std::string& name, int width, int height, std::uint32_t raw) {
        pictures_[name] = solid(width, height, raw);
    }
    void add(const std::string& name, std::unique_ptr<Surface> picture) {
        pictures_[name] = std::move(picture);
    }
    bool load(Surface& into, std::string_view name) override {
        ++loads_[std::string(name)];
        auto it = pictures_.find(std::string(name));
        if (it == pictures_.end()) return false;
        return into.CopyFrom(*it->second);
    }
    bool exists(std::string_view name) override { return pictures_.count(std::string(name)) != 0; }
    int loads(const std::string& name) const {
        auto it = loads_.find(name);
        return it == loads_.end() ? 0 : it->second;
    }

  private:
    std::map<std::string, std::unique_ptr<Surface>> pictures_;
    std::map<std::string, int> loads_;
};

} // namespace quilla::test
