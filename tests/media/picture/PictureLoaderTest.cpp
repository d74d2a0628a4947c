/*
 * Checks that pictures survive the trip from pixels to PNG and back, and that whatever cannot be
 * loaded leaves a blank surface, not stale pixels. The plain tests save seeded random pixels to a
 * temporary directory, or damage the PNG bytes by hand, and decode them again. The fixture tests
 * write the same kind of PNG into archives and read it by slot and name, through a content phrase,
 * a cache, a loose directory and a layer. Keep must return the stored pixels exactly, while Strip
 * must force alpha to 255 and leave the colour alone.
 */
#include "media/picture/PictureLoader.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "media/layer/LayerList.h"
#include "media/picture/LayerPicture.h"
#include "media/picture/DecodedPictureStore.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace quilla {
namespace {

// Alpha is random along with the colour, so a loader that drops or premultiplies it is caught. The
// same seed and size give the same pixels again. The check is EXPECT because ASSERT cannot be used
// in a function that returns a value.
Surface randomPicture(int width, int height, std::uint32_t seed) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = rng();
    return s;
}

// Size and depth are compared first, and && stops there on a difference, so the byte comparison
// never runs past the end of b. Name and slot are not part of the comparison.
bool samePixels(const Surface& a, const Surface& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           a.bitsPerPixel() == b.bitsPerPixel() &&
           std::equal(a.data(), a.data() + a.sizeInBytes(), b.data());
}

// Blank means a valid 800 x 600 32-bit surface with every byte zero, alpha included. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void expectBlank(const Surface& s) {
    ASSERT_TRUE(s.is32());
    ASSERT_EQ(s.width(), 800);
    ASSERT_EQ(s.height(), 600);
    EXPECT_TRUE(std::all_of(s.data(), s.data() + s.sizeInBytes(), [](auto b) { return b == 0; }));
}

// Goes through a file because the encoder writes to a path. Each call overwrites tmp.png in dir,
// so only the returned bytes last beyond the next call.
std::string pngBytes(const Surface& s, const test::TempDir& dir) {
    const auto file = dir / "tmp.png";
    EXPECT_TRUE(SaveAsPng(s, file));
    return test::readFile(file);
}

TEST(Picture, SaveAndLoadRoundTrip) {
    test::TempDir dir;
    const Surface original = randomPicture(37, 21, 1);
    ASSERT_TRUE(SaveAsPng(original, dir / "a.png"));
    Surface kept;
    ASSERT_TRUE(PictureLoader::LoadFromFile(kept, dir / "a.png", AlphaMode::Keep));
    EXPECT_TRUE(samePixels(kept, original));
    EXPECT_EQ(kept.name(), (dir / "a.png").string());

    // Strip sets the top byte and keeps the other three: 0x12345678 must come back as 0xFF345678.
    Surface stripped;
    ASSERT_TRUE(PictureLoader::LoadFromFile(stripped, dir / "a.png", AlphaMode::Strip));
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(stripped.GetPixelRaw(x, y), original.GetPixelRaw(x, y) | 0xFF000000u);

    // Saving again replaces the file.
    const Surface other = randomPicture(3, 2, 2);
    // The second picture is smaller, 3 x 2 after 37 x 21, and is loaded into the surface already
    // in use, so leftovers of the old file or the old size would show.
    ASSERT_TRUE(SaveAsPng(other, dir / "a.png"));
    ASSERT_TRUE(PictureLoader::LoadFromFile(kept, dir / "a.png", AlphaMode::Keep));
    EXPECT_TRUE(samePixels(kept, other));
}

// An 8-bit surface and one never created must be turned down before the output file is opened, or
// an empty file would stay behind. The last case has a suitable surface but a parent directory
// that does not exist, which saving does not create.
TEST(Picture, SaveRefusesUnsuitableSurfacesWithoutCreatingAFile) {
    test::TempDir dir;
    Surface grey, invalid;
    ASSERT_TRUE(grey.Create(4, 4, 8));
    EXPECT_FALSE(SaveAsPng(grey, dir / "g.png"));
    EXPECT_FALSE(SaveAsPng(invalid, dir / "i.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "g.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "i.png"));
    EXPECT_FALSE(SaveAsPng(randomPicture(2, 2, 3), dir / "no-such-dir" / "x.png"));
}

TEST(Picture, MissingFileGivesABlankSurface) {
    test::TempDir dir;
    Surface s = randomPicture(800, 600, 4); // same size: the old pixels must go
    EXPECT_FALSE(PictureLoader::LoadFromFile(s, dir / "missing.png", AlphaMode::Keep));
    expectBlank(s);
}

TEST(Picture, DamagedStreamsFailWithoutCrashing) {
    test::TempDir dir;
    const std::string good = pngBytes(randomPicture(16, 16, 5), dir);
    // The cuts follow the PNG layout: 8 signature bytes, then the header chunk with 4 bytes of
    // length, 4 of type and 13 of data. Cutting at 20 therefore leaves the width but no height.
    // The end chunk has no data and takes 12 bytes: length, type and CRC.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"shorter than the signature", good.substr(0, 7)},
        {"signature only", good.substr(0, 8)},
        {"cut inside the header", good.substr(0, 20)},
        {"cut inside the data", good.substr(0, good.size() / 2)},
        {"no end chunk", good.substr(0, good.size() - 12)},
        {"text", std::string(200, 'x')},
    };
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55; // inside the image data: CRC or inflate fails
    cases.emplace_back("corrupt data", flipped);
    for (const auto& [what, bytes] : cases) {
        Surface s;
        EXPECT_FALSE(DecodePngBytes(s, bytes, AlphaMode::Keep)) << what;
    }
    // The undamaged bytes must still decode, which shows that the failures above come from the
    // damage and not from the source picture.
    Surface s;
    EXPECT_TRUE(DecodePngBytes(s, good, AlphaMode::Keep));
}

// A header claiming more than 16384 pixels a side is refused before anything
// of that size is allocated.
TEST(Picture, OversizeHeaderIsRefused) {
    test::TempDir dir;
    std::string bytes = pngBytes(randomPicture(2, 2, 6), dir);
    // 16385 is one past the limit, and 0x7FFFFFFF is the largest side the PNG format permits. Only
    // the width is changed; the height stays 2.
    for (std::uint32_t side : {16385u, 0x7FFFFFFFu}) {
        // IHDR data starts at byte 16: width, then height, big-endian; its CRC
        // follows the 13 data bytes and covers the chunk type too.
        for (int i = 0; i < 4; ++i)
            bytes[std::size_t(16 + i)] = char(side >> (24 - 8 * i));
        // The CRC covers 17 bytes from offset 12, 4 of type and 13 of data, and is stored at 12 +
        // 17 = 29. With a stale CRC the decoder could refuse the file for that alone, and the size
        // limit would go untested.
        const std::uint32_t crc =
            std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
        for (int i = 0; i < 4; ++i)
            bytes[std::size_t(29 + i)] = char(crc >> (24 - 8 * i));
        Surface s;
        EXPECT_FALSE(DecodePngBytes(s, bytes, AlphaMode::Keep)) << side;
        EXPECT_LE(s.width(), Surface::kMaxSide);
    }
}

// Ten archives, all empty except "bg", written with the game's keys.
class ArchivePictures : public ::testing::Test {
  protected:
    // The order matters: the keys are needed to write the archives, all archive files must exist
    // before openAll, and the loader needs both the open slots and the phrase. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override {
        auto table = KeyTable::embedded();
        ASSERT_TRUE(table.has_value());
        keys = std::make_unique<KeyTable>(*table);
        picture = randomPicture(30, 20, 7);
        const std::string png = pngBytes(picture, dir);
        for (const auto& info : kArchiveSlotInfo) {
            auto writer = PazWriter::forArchive(*keys, info.baseName, 1);
            ASSERT_TRUE(writer.has_value());
            if (info.baseName == "bg") {
                ASSERT_TRUE(writer->add("Ev01.png", png));
            }
            ASSERT_TRUE(writer->writeTo(dir / pazPartFileName(info.baseName, 0)));
        }
        slots = std::make_unique<ArchiveSlots>(*keys);
        ASSERT_TRUE(slots->openAll(dir.path()));
        const auto phrase = keys->phrase(ContentKind::Picture);
        ASSERT_TRUE(phrase.has_value()) << "the test needs a picture phrase in the key table";
        loader = std::make_unique<PictureLoader>(slots.get(), std::string(*phrase));
    }

    // Members are destroyed in reverse order, so the loader goes before the slots it points to,
    // and the temporary directory goes last.
    test::TempDir dir;
    std::unique_ptr<KeyTable> keys;
    std::unique_ptr<ArchiveSlots> slots;
    std::unique_ptr<PictureLoader> loader;
    Surface picture;
};

// The entry is stored as "Ev01.png", so the lookup ignores case, while the surface takes the name
// as the caller spelled it. Slots 1 and 2 both reach this entry.
TEST_F(ArchivePictures, LoadFromSlotUndoesTheContentKeystream) {
    Surface s;
    ASSERT_TRUE(loader->LoadFromSlot(s, 1, "EV01.PNG", AlphaMode::Keep));
    EXPECT_TRUE(samePixels(s, picture));
    EXPECT_EQ(s.slot(), 1);
    EXPECT_EQ(s.name(), "EV01.PNG");
    // Without the phrase the stored bytes are not a PNG.
    PictureLoader plain(slots.get(), std::nullopt);
    Surface t;
    EXPECT_FALSE(plain.LoadFromSlot(t, 2, "ev01.png", AlphaMode::Keep));
    EXPECT_EQ(t.name(), "");
}

TEST_F(ArchivePictures, MissingEntriesAndSlotsGiveBlankSurfaces) {
    // The cases are a missing name, a slot whose archive lacks the entry, and slot numbers past
    // either end. Even then the surface records the slot asked for, but its old name is cleared.
    struct Case {
        int slot;
        const char* name;
    } cases[] = {{1, "missing.png"}, {3, "ev01.png"}, {10, "ev01.png"}, {-1, "ev01.png"}};
    for (const Case& c : cases) {
        Surface s = randomPicture(800, 600, 8);
        s.setName("old");
        EXPECT_FALSE(loader->LoadFromSlot(s, c.slot, c.name, AlphaMode::Keep)) << c.slot;
        expectBlank(s);
        EXPECT_EQ(s.slot(), c.slot);
        EXPECT_EQ(s.name(), "");
    }
}

TEST_F(ArchivePictures, ACacheKeepsWhatWasDecodedButNeverHidesALooseFile) {
    // Declared before the loader that points to it, so that it outlives the loader.
    DecodedPictureStore cache;
    PictureLoader cached(slots.get(), keys.get(), &cache);
    Surface s;
    ASSERT_TRUE(cached.LoadFromSlot(s, 1, "EV01.PNG", AlphaMode::Keep));
    Surface kept;
    ASSERT_TRUE(cache.find(1, "EV01.PNG", AlphaMode::Keep, kept));
    EXPECT_TRUE(samePixels(kept, picture));
    // Another way of decoding is another picture.
    EXPECT_FALSE(cache.find(1, "EV01.PNG", AlphaMode::Strip, kept));
    // Starts with another size and other pixels, so the repeated load has to replace everything,
    // slot and name included.
    Surface again = randomPicture(800, 600, 9);
    ASSERT_TRUE(cached.LoadFromSlot(again, 1, "EV01.PNG", AlphaMode::Keep));
    EXPECT_TRUE(samePixels(again, picture));
    EXPECT_EQ(again.slot(), 1);
    EXPECT_EQ(again.name(), "EV01.PNG");

    // An author's loose file of that name goes before the kept picture, and
    // once it is gone the archive's picture is back.
    const Surface edited = randomPicture(12, 10, 11);
    // The loose file lies in a folder named after the archive and holds plain PNG bytes, without
    // the content keystream.
    const auto loose = dir / "loose";
    std::filesystem::create_directories(loose / "bg");
    test::writeFile(loose / "bg" / "EV01.PNG", pngBytes(edited, dir));
    slots->setLooseDirectory(loose);
    ASSERT_TRUE(cached.LoadFromSlot(again, 1, "EV01.PNG", AlphaMode::Keep));
    EXPECT_TRUE(samePixels(again, edited));
    std::filesystem::remove(loose / "bg" / "EV01.PNG");
    ASSERT_TRUE(cached.LoadFromSlot(again, 1, "EV01.PNG", AlphaMode::Keep));
    EXPECT_TRUE(samePixels(again, picture));
}

TEST_F(ArchivePictures, LoadFromSourceByName) {
    Surface s;
    EXPECT_FALSE(loader->LoadFromSource(s, slots->slot(1), "nope.png", AlphaMode::Keep));
    ASSERT_TRUE(loader->LoadFromSource(s, slots->slot(2), "ev01.png", AlphaMode::Strip));
    // The pixel is read after the entry is closed, so the surface must hold its own decoded
    // pixels.
    slots->slot(2).CloseEntry();
    EXPECT_EQ(s.GetPixelRaw(3, 4), picture.GetPixelRaw(3, 4) | 0xFF000000u);
}

TEST_F(ArchivePictures, LayerPictureLoading) {
    DirtyRegion region;
    LayerList list(&region);
    Surface surface;
    Layer layer;
    ASSERT_TRUE(list.Add(layer));
    list.SetSurface(layer, &surface);
    list.SetBlend(layer, false);
    // Adding and setting up the layer may mark areas dirty; clearing them means the count checked
    // below comes from the load.
    region.Clear();

    // The load also fits the layer to the picture: the source rectangle becomes 30 x 20 and the
    // layer is centred on 800 x 600, at (800 - 30) / 2 = 385 and (600 - 20) / 2 = 290. Keep turns
    // blending on, and Strip below turns it off again.
    ASSERT_TRUE(LoadPictureFrom(list, layer, *loader, slots->slot(1), "ev01.png", AlphaMode::Keep));
    EXPECT_TRUE(samePixels(surface, picture));
    EXPECT_TRUE(layer.blend());
    EXPECT_EQ(layer.sourceRect(), (Rect{0, 0, 30, 20}));
    EXPECT_EQ(layer.x(), 385);
    EXPECT_EQ(layer.y(), 290);
    EXPECT_GT(region.count(), 0);

    ASSERT_TRUE(LoadPicture(list, layer, *loader, 1, "ev01.png", AlphaMode::Strip));
    EXPECT_FALSE(layer.blend());

    EXPECT_FALSE(
        LoadPictureFrom(list, layer, *loader, slots->slot(1), "gone.png", AlphaMode::Keep));
    expectBlank(surface);

    // This layer has a surface but was never added to the list, so the load must be refused
    // although the picture exists.
    Layer outside;
    outside.setMainSurface(&surface);
    EXPECT_FALSE(LoadPicture(list, outside, *loader, 1, "ev01.png", AlphaMode::Keep));
}

} // namespace
} // namespace quilla
