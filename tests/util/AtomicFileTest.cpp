/*
 * Checks that a file replaced through AtomicFile shows its old or its new contents, never a
 * mixture, and that leftovers of interrupted writes can be recognised and removed. Each test works
 * in its own temporary directory and looks at the disk itself: what the target holds, and how many
 * directory entries remain.
 */
#include "support/TestPaths.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

using namespace quilla;

TEST(AtomicFile, ReplacesTargetOnlyOnCommit) {
    test::TempDir dir;
    auto target = dir / "sysparams.txt";
    test::writeFile(target, "old");
    {
        // The inner block ends the object's life before the directory is counted, so a staging
        // file that outlived it would make the count 2.
        AtomicFile file(target);
        ASSERT_TRUE(file.open());
        file.write("new contents");
        EXPECT_EQ(test::readFile(target), "old"); // untouched until commit
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(test::readFile(target), "new contents");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, AbandonedWriteLeavesOldFile) {
    test::TempDir dir;
    auto target = dir / "system.dat";
    test::writeFile(target, "keep me");
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.open());
        file.write("half");
    } // destroyed without commit, as after a failure
    EXPECT_EQ(test::readFile(target), "keep me");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, FailsInMissingDirectory) {
    test::TempDir dir;
    EXPECT_FALSE(writeFileAtomically(dir / "no" / "such" / "file", "x"));
}

TEST(AtomicFile, StagingFilesOfAKilledRunAreSweptAndNothingElse) {
    // The flag says whether the name counts as staging. Five are true, which is the number the
    // sweep must return; near misses such as "x.tmp12-" (no second number) and ".tmp12-3" (no
    // target name) must survive.
    const std::pair<const char*, bool> names[] = {
        {"quil0001.sav.new4242-0", true},     {"quil0001.png.new4242-1", true},
        {"sysparams.txt.tmp17-3", true},      {"quil0001.sav.new4242-0.tmp4242-2", true},
        {"quil0001.sav", false},              {"notes.new", false},
        {"x.tmp12-", false},                  {"x.tmp-3", false},
        {".tmp12-3", false},                  {"quil0001.sav.old4242-0", true},
        {"x.bak12-3", false},
        {"report.txt", false},
    };
    test::TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    test::writeFile(dir / "sub" / "inside.sav.new1-1", "x"); // only the folder itself is swept
    for (const auto& [name, staging] : names) {
        EXPECT_EQ(isStagingFileName(name), staging) << name;
        test::writeFile(dir / name, "x");
    }
    EXPECT_EQ(sweepStagingFiles(dir.path()), 5);
    for (const auto& [name, staging] : names)
        EXPECT_EQ(std::filesystem::exists(dir / name), !staging) << name;
    EXPECT_TRUE(std::filesystem::exists(dir / "sub" / "inside.sav.new1-1"));

    // Parsing splits at the mark: the target is what stands before ".old12-3".
    const auto parsed = parseStagingFileName("quil0001.png.old12-3");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->target, "quil0001.png");
    EXPECT_EQ(parsed->mark, "old");
}
