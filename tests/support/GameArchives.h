#pragma once

// The archives of a small game, written by the test with the packer's library
// and opened as the program opens them, so that whatever reads them (the
// message window's pictures, the stage, the sounds) reads real archives.

#include "core/Engine.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quilla::test {

// A picture as the bytes of a PNG file.
inline std::string pngFile(const Surface& picture, const std::filesystem::path& scratch) {
    const auto file = scratch / "picture.png";
    EXPECT_TRUE(SaveAsPng(picture, file));
    std::string bytes = readFile(file);
    std::filesystem::remove(file);
    return bytes;
}

struct GameArchives {
    // Entries by archive base name ("scr", "bg", "st", "sys", "bgm", "voice",
    // "se", "mov"): (name, bytes) each.
    using Entries = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

    std::optional<KeyTable> keys = KeyTable::embedded();
    std::unique_ptr<ArchiveSlots> slots;

    // Writes every archive of a game into `dir` (an archive given no entries
    // holds a placeholder), as the packer would.
    static void writeFiles(const std::filesystem::path& dir, const Entries& entries) {
        const auto keys = KeyTable::embedded();
        ASSERT_TRUE(keys);
        for (const char* base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
            auto writer = PazWriter::forArchive(*keys, base, 7);
            ASSERT_TRUE(writer) << base;
            if (auto it = entries.find(base); it != entries.end())
                for (const auto& [name, bytes] : it->second) {
                    std::string error;
                    ASSERT_TRUE(writer->add(name, bytes, PackMethod::Auto, &error))
                        << name << ": " << error;
                }
            if (writer->EntryCount() == 0) {
                ASSERT_TRUE(writer->add("placeholder.txt", "x"));
            }
            ASSERT_TRUE(writer->writeTo(dir / (std::string(base) + ".paz"))) << base;
        }
    }

    // Writes the archives, opens them in the ten slots and hands them and
    // the keys to `engine`.
    void write(const std::filesystem::path& dir, const Entries& entries, Engine& engine) {
        ASSERT_TRUE(keys);
        writeFiles(dir, entries);
        slots = std::make_unique<ArchiveSlots>(*keys);
        ASSERT_TRUE(slots->openAll(dir)) << "slot " << slots->failedSlot();
        engine.archives = slots.get();
        engine.keys = &*keys;
    }
};

} // namespace quilla::test
