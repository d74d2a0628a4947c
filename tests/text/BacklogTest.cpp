// The backlog block of a save: written and read back, page entries rebuilt
// by the same merge rule, damaged blocks refused.
#include "text/Backlog.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quilla;

namespace {

SaveStateRecord recordInPanel(int mode, int pointer = 0) {
    SaveStateRecord r;
    r.setScript("start.sc");
    r.setPointer(pointer);
    r.setPanel(mode, mode == 2 ? "fullPanel.png" : "msgPanel.png");
    r.bgName = "sea.png";
    r.bgmName = "BGM_02.ogg";
    return r;
}

// A reader over the lines of `text`.
auto linesOf(const std::string& text) {
    auto in = std::make_shared<std::istringstream>(text);
    return [in]() -> std::optional<std::string> {
        std::string line;
        if (!std::getline(*in, line)) return std::nullopt;
        return line;
    };
}

TEST(Backlog, ABlockReadBackRebuildsPagesAndSingleEntriesAndDropsTheResumedMessage) {
    Backlog written;
    written.add("v1.ogg", "Mika", "one", 5, 12, recordInPanel(2, 3));
    written.add("", "", "two\\pmore", 5, 40, recordInPanel(2, 4));
    written.add("v3.ogg", "Ren", "three", 6, 0, recordInPanel(1, 6));
    written.add("", "", "four", 7, 0, recordInPanel(1, 9));
    std::string block;
    written.writeBlock(block, -1);

    Backlog read;
    ASSERT_TRUE(read.readBlock(linesOf(block), {"start.sc", 9}));
    // The message the game resumes at (command 9) is recorded again when
    // shown.
    ASSERT_EQ(read.count(), 2);
    const BacklogEntry& page = *read.get(0);
    EXPECT_TRUE(page.isPage());
    ASSERT_EQ(page.messageCount(), 2);
    EXPECT_EQ(page.messages[0], (BacklogMessage{"v1.ogg", "Mika", "one", 12}));
    EXPECT_EQ(page.messages[1], (BacklogMessage{"", "", "two\\pmore", 40}));
    EXPECT_EQ(page.record.bgmName, "BGM_02.ogg");
    EXPECT_EQ(read.get(1)->message(0), (BacklogMessage{"v3.ogg", "Ren", "three", 0}));
    EXPECT_EQ(read.get(1)->id, 6);

    // With a limit only the newest entries go into the block.
    std::string limited;
    written.writeBlock(limited, 2);
    ASSERT_TRUE(read.readBlock(linesOf(limited), {}));
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.get(0)->id, 6);
}

TEST(Backlog, TheLoadDropsTheNewestMessageOnlyWhereTheGameResumes) {
    // A page of two messages sharing id 5, at commands 3 and 4.
    Backlog written;
    written.add("", "", "A", 5, 12, recordInPanel(2, 3));
    written.add("", "", "B", 5, 40, recordInPanel(2, 4));
    std::string block;
    written.writeBlock(block, -1);
    struct Case {
        BacklogResumePoint resume;
        int messages;
    };
    // Resuming at B (saved in its end wait): B goes. At the message after
    // it, or in another script, both stay.
    for (const Case& c : {Case{{"start.sc", 4}, 1}, Case{{"start.sc", 5}, 2},
                          Case{{"other.sc", 4}, 2}}) {
        SCOPED_TRACE(c.resume.script + " " + std::to_string(c.resume.pointer));
        Backlog read;
        ASSERT_TRUE(read.readBlock(linesOf(block), c.resume));
        ASSERT_EQ(read.count(), 1);
        EXPECT_EQ(read.get(0)->messageCount(), c.messages);
        EXPECT_EQ(read.get(0)->message(0).text, "A");
    }
    // Resuming at A itself, a page wait's save of it: the entry goes.
    Backlog first;
    first.add("", "", "A", 5, 12, recordInPanel(2, 3));
    block.clear();
    first.writeBlock(block, -1);
    Backlog read;
    ASSERT_TRUE(read.readBlock(linesOf(block), {"start.sc", 3}));
    EXPECT_TRUE(read.empty());
}

TEST(Backlog, AMessageThatStartsAPageNeverJoinsThePageBeforeIt) {
    Backlog backlog;
    backlog.add("", "", "A", 5, 12, recordInPanel(2, 3));
    backlog.add("", "", "B", 5, 12, recordInPanel(2, 4), BacklogPage::Starts);
    ASSERT_EQ(backlog.count(), 2);
    backlog.add("", "", "C", 5, 40, recordInPanel(2, 5), BacklogPage::Continues);
    ASSERT_EQ(backlog.count(), 2);
    EXPECT_EQ(backlog.get(1)->messageCount(), 2);
}

TEST(Backlog, MomentsGoOldestFirstOnceTheyPassTheBudgetAndACutKeepsTheEarlierEntries) {
    Backlog backlog;
    // Five entries, each keeping a moment of about a kilobyte; the third
    // message joins the second's page and keeps that page's moment.
    std::vector<std::shared_ptr<const BacklogMoment>> moments;
    for (int i = 0; i < 6; ++i)
        moments.push_back(BacklogMoment::make(recordInPanel(2, i), std::string(1000, 'v')));
    const int ids[] = {1, 2, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        backlog.add("", "", "m" + std::to_string(i), ids[i], 12 + i, recordInPanel(2, i),
                    BacklogPage::Continues, moments[static_cast<std::size_t>(i)]);
    ASSERT_EQ(backlog.count(), 5);
    EXPECT_EQ(backlog.get(1)->moment, moments[1]);
    const std::size_t each = moments[0]->bytes;
    ASSERT_GT(each, 1000u);

    // Room for three and a half: the newest three keep theirs.
    backlog.keepMomentsWithin(each * 7 / 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(backlog.get(i)->moment != nullptr, i >= 2) << i;
    backlog.keepFirst(3);
    ASSERT_EQ(backlog.count(), 3);
    EXPECT_EQ(backlog.get(-1)->message(0).text, "m3");
    backlog.keepFirst(7); // beyond the end: nothing changes
    EXPECT_EQ(backlog.count(), 3);
}

TEST(Backlog, ADamagedBlockIsRefusedAndLeavesTheBacklogEmpty) {
    const std::string entry = "LC\t0\nL0\t3\nL1\t\nL2\t\nL3\thello\nZZ\n";
    struct Case {
        const char* name;
        std::string block;
        bool accepted;
        int entries;
    };
    const Case cases[] = {
        {"whole", "<<begin backlog>>\n" + entry + "<<end backlog>>\n", true, 1},
        {"no first line", entry + "<<end backlog>>\n", false, 0},
        {"cut off", "<<begin backlog>>\n" + entry, false, 0},
        // A page count beyond the lines read builds no more messages than lines.
        {"huge page count", "<<begin backlog>>\nLC\t2000000000\nL0\t3\nCP1\t2\nZZ\n<<end backlog>>\n",
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backlog backlog;
        backlog.add("", "", "old", 1, 0, recordInPanel(1));
        EXPECT_EQ(backlog.readBlock(linesOf(c.block), {}), c.accepted);
        EXPECT_EQ(backlog.count(), c.entries);
        if (c.entries > 0) {
            EXPECT_LE(backlog.get(0)->messageCount(), 4);
        }
    }
}

} // namespace
