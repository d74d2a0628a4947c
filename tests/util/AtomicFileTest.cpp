#include "support/TestPaths.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

using namespace quilla;

TEST(AtomicFile, ReplacesTargetOnlyOnCommit) {
    test::TempDir dir;
    auto target = dir / "sysparams.txt";
    test::writeFile(target, "old");
    {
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
