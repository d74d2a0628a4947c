/*
 * Checks the picture loader against stored reference pixels. A manifest names each picture with
 * its alpha mode and expected result; its rows are read into a vector first, and one test then
 * walks that vector, loads each picture and compares depth, size and raw bytes with a reference
 * file. Pictures that must be refused are part of the same list.
 */
#include "media/picture/PictureLoader.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quilla {
namespace {

struct Expected {
    std::string name;
    AlphaMode alpha = AlphaMode::Strip;
    bool ok = false;
    int bpp = 0, width = 0, height = 0;
    std::string pixelsFile;
};

// A manifest that cannot be opened gives an empty vector, because the first getline already fails;
// the size check in the test turns that into a failure.
std::vector<Expected> readManifest(const std::filesystem::path& dir) {
    std::vector<Expected> out;
    std::ifstream in(dir / "manifest.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, keep, result, bpp, width, height, pixels;
        // Fields split at any whitespace, so a name cannot contain blanks. A row for a refused
        // picture may end after the result, since the numbers are converted only for "ok" rows.
        fields >> name >> keep >> result >> bpp >> width >> height >> pixels;
        Expected e;
        e.name = name;
        e.alpha = keep == "1" ? AlphaMode::Keep : AlphaMode::Strip;
        e.ok = result == "ok";
        if (e.ok) {
            e.bpp = std::stoi(bpp);
            e.width = std::stoi(width);
            e.height = std::stoi(height);
            e.pixelsFile = pixels;
        }
        out.push_back(e);
    }
    return out;
}

// Every picture of the suite decodes to the pixels an independent decoder
// produced under the loader's rules, with and without alpha kept.
TEST(PngSuite, DecodesToTheReferencePixels) {
    const auto dir = test::sharedTestData() / "pngsuite";
    const auto manifest = readManifest(dir);
    ASSERT_GT(manifest.size(), 200u) << "manifest missing at " << dir;
    for (const Expected& e : manifest) {
        SCOPED_TRACE(e.name + (e.alpha == AlphaMode::Keep ? " keep" : " strip"));
        Surface s;
        const bool ok = PictureLoader::LoadFromFile(s, dir / (e.name + ".png"), e.alpha);
        ASSERT_EQ(ok, e.ok);
        if (!e.ok) continue;
        ASSERT_EQ(s.bitsPerPixel(), e.bpp);
        ASSERT_EQ(s.width(), e.width);
        ASSERT_EQ(s.height(), e.height);
        const std::string expected = test::readFile(dir / e.pixelsFile);
        ASSERT_EQ(expected.size(), s.sizeInBytes());
        const std::string got(reinterpret_cast<const char*>(s.data()), s.sizeInBytes());
        if (got != expected) {
            // The sizes are equal and the contents differ, so this search must stop inside both
            // strings. With width 32 and 3 bytes per pixel, i = 100 is pixel 33, reported as (1,
            // 1) byte 1.
            std::size_t i = 0;
            while (got[i] == expected[i])
                ++i;
            const int bytes = s.bytesPerPixel();
            FAIL() << "first difference at pixel (" << (i / bytes) % std::size_t(e.width) << ", "
                   << (i / bytes) / std::size_t(e.width) << ") byte " << i % bytes;
        }
    }
}

} // namespace
} // namespace quilla
