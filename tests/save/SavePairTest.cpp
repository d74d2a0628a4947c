// A save and its thumbnail must always describe the same game: after a kill
// at any moment of a save, what start-up leaves in the slot loads, and its
// picture belongs to the save that loads.
#include "save/SaveFile.h"

#include "media/picture/PngCodec.h"
#include "support/TestPaths.h"
#include "util/AtomicFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

namespace quilla::test {
namespace {

namespace fs = std::filesystem;

// Generation `n` of a slot: the comment names it, the body repeats it and
// the thumbnail's colour encodes it.
Surface thumbnailOf(std::uint32_t n) {
    Surface s;
    EXPECT_TRUE(s.Create(kThumbnailWidth, kThumbnailHeight, 32));
    for (int y = 0; y < kThumbnailHeight; ++y)
        for (int x = 0; x < kThumbnailWidth; ++x)
            s.row32(y)[x] = 0xFF000000u | (n & 0xFFFFFFu);
    return s;
}

bool writeGeneration(const fs::path& dir, int slot, std::uint32_t n) {
    const Surface thumb = thumbnailOf(n);
    std::string body = "<begin variables>\n";
    for (int i = 0; i < 200; ++i)
        body += "v" + std::to_string(i) + "\t" + std::to_string(n) + "\n";
    body += "<end variables>\n";
    return writeSave(saveFilePath(dir, slot), thumbnailPath(dir, slot),
                     SaveHeader{std::to_string(n), 0}, body, &thumb);
}

// The generation of a used slot, checked whole: the body reads to its end
// and agrees with the header, the thumbnail decodes and agrees too. -1 for
// an unused slot; -2 for a slot that is used and inconsistent.
long slotGeneration(const fs::path& dir, int slot) {
    const fs::path save = saveFilePath(dir, slot), thumb = thumbnailPath(dir, slot);
    if (!fs::exists(save) || !fs::exists(thumb)) return -1;
    SaveFileReader reader;
    if (!reader.open(save)) return -2;
    const std::string n = reader.header().comment;
    int lines = 0;
    while (auto line = reader.nextLine()) {
        if (line->find('\t') != std::string::npos && line->substr(line->find('\t') + 1) != n)
            return -2;
        ++lines;
    }
    if (reader.failed() || lines != 202) return -2;
    std::string bytes;
    Surface picture;
    if (!readWholeFile(thumb, bytes) || !DecodePngBytes(picture, bytes, AlphaMode::Keep))
        return -2;
    if ((picture.row32(0)[0] & 0xFFFFFFu) != (std::stoul(n) & 0xFFFFFFu)) return -2;
    return static_cast<long>(std::stoul(n));
}

std::vector<std::string> stagingFilesIn(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (isStagingFileName(entry.path().filename().string()))
            found.push_back(entry.path().filename().string());
    return found;
}

TEST(SavePair, AKillBeforeAnyOfTheRenamesLeavesOneWholeGameAfterStartUp) {
    // Generation 2 is saved over generation 1 by a child that is killed just
    // before rename `step` (the old thumbnail moved aside, the save put in,
    // the thumbnail put in); past the last one it is not killed at all.
    const long expected[] = {1, 1, 2, 2};
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE("killed before rename " + std::to_string(step));
        TempDir dir;
        ASSERT_TRUE(writeGeneration(dir.path(), 12, 1));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int moves = 0;
            const Surface thumb = thumbnailOf(2);
            std::string body = "<begin variables>\n";
            for (int i = 0; i < 200; ++i)
                body += "v" + std::to_string(i) + "\t2\n";
            body += "<end variables>\n";
            (void)writeSave(saveFilePath(dir.path(), 12), thumbnailPath(dir.path(), 12),
                            SaveHeader{"2", 0}, body, &thumb, [&moves, step] {
                                if (moves++ == step) ::raise(SIGKILL);
                            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFSIGNALED(status), step < 3);

        tidySaveDirectory(dir.path());
        EXPECT_EQ(slotGeneration(dir.path(), 12), expected[step]);
        EXPECT_TRUE(stagingFilesIn(dir.path()).empty());
    }
}

TEST(SavePair, KillsAtRandomMomentsOfRepeatedSavesLeaveEverySlotWhole) {
    TempDir dir;
    constexpr int kSlots = 3;
    // At least kKills kills, and more (up to kMostKills) until a quarter of
    // them have landed inside a write: on a busy machine the timing of the
    // first save says less about the later ones.
    constexpr int kKills = 60;
    constexpr int kMostKills = 600;
    // How long one save takes in this build, so that the kills land inside
    // the writes whatever the build's speed.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(writeGeneration(dir.path(), kSlots, 0));
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - before)
                             .count();
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> wait(0, 3 * std::max<long>(oneSave, 100));
    std::array<long, kSlots> lastSeen{-1, -1, -1};
    int killedMidWrite = 0;
    for (int kill = 0; kill < kMostKills && (kill < kKills || killedMidWrite < kKills / 4); ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Tells the parent it is about to write; generations rise across
            // children, so a slot never goes back.
            ::close(ready[0]);
            (void)!::write(ready[1], "r", 1);
            for (std::uint32_t n = static_cast<std::uint32_t>(kill) * 100000u + 1;; ++n)
                (void)writeGeneration(dir.path(), static_cast<int>(n % kSlots), n);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(wait(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (!stagingFilesIn(dir.path()).empty()) ++killedMidWrite;

        // What the next start does, then every used slot must be whole.
        tidySaveDirectory(dir.path());
        EXPECT_TRUE(stagingFilesIn(dir.path()).empty()) << "after kill " << kill;
        for (int slot = 0; slot < kSlots; ++slot) {
            const long n = slotGeneration(dir.path(), slot);
            EXPECT_NE(n, -2) << "slot " << slot << " after kill " << kill;
            // A slot once saved stays used and never goes back to an older game.
            if (lastSeen[slot] >= 0) {
                EXPECT_GE(n, lastSeen[slot]) << "slot " << slot;
            }
            lastSeen[slot] = std::max(lastSeen[slot], n);
        }
    }
    // Kills did land inside writes, or the test proved nothing.
    EXPECT_GE(killedMidWrite, kKills / 4);
}

} // namespace
} // namespace quilla::test
