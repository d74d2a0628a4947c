#include "stage/PictureCache.h"

#include "StageFixture.h"

#include <gtest/gtest.h>

using namespace quilla;
using test::MemoryPictureSource;

namespace {

struct CacheFixture {
    MemoryPictureSource source;
    PictureCache cache{3};
    CacheFixture() {
        for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
            source.addPicture(PictureKind::Background, name, test::solid(2, 2, 0xFF000000u));
        cache.setArchive(&source, PictureKind::Background);
    }
    // The names in slot order, "-" for an empty slot.
    std::string order() const {
        std::string out;
        for (int i = 0; i < cache.capacity(); ++i) {
            const Surface* s = cache.peek(i);
            out += (i ? " " : "") + (s ? s->name() : std::string("-"));
        }
        return out;
    }
};

} // namespace

TEST(PictureCache, SlotOrderFollowsUseAndEvictsTheLastSlot) {
    struct Case {
        std::vector<std::string> loads;
        std::string order;
    };
    const Case cases[] = {
        // New pictures fill empty slots in index order and stay there.
        {{"p1", "p2"}, "p1 p2 -"},
        {{"p1", "p2", "p3"}, "p1 p2 p3"},
        // Full: the last slot is evicted and the newcomer becomes the front.
        {{"p1", "p2", "p3", "p4"}, "p4 p1 p2"},
        {{"p1", "p2", "p3", "p4", "p5"}, "p5 p4 p1"},
        // A hit moves its slot to the front.
        {{"p1", "p2", "p3", "p3"}, "p3 p1 p2"},
        {{"p1", "p2", "p3", "p2", "p4"}, "p4 p2 p1"},
    };
    for (const Case& c : cases) {
        CacheFixture f;
        for (const auto& name : c.loads)
            EXPECT_TRUE(f.cache.getOrLoad(name, AlphaMode::Keep)) << name;
        EXPECT_EQ(f.order(), c.order);
    }
}

TEST(PictureCache, DecodesOncePerStayAndKeysByNameOnly) {
    CacheFixture f;
    auto first = f.cache.getOrLoad("p1", AlphaMode::Keep);
    auto again = f.cache.getOrLoad("p1", AlphaMode::Strip);
    EXPECT_EQ(first, again);
    EXPECT_EQ(f.source.loads("p1"), 1);
    EXPECT_EQ(f.cache.lookup("p1"), first);
    EXPECT_EQ(f.cache.lookup("p2"), nullptr); // lookup never loads
    EXPECT_EQ(f.source.loads("p2"), 0);
    // Evicted and asked for again: decoded again.
    for (const char* name : {"p2", "p3", "p2", "p3", "p4", "p1"})
        (void)f.cache.getOrLoad(name, AlphaMode::Keep);
    EXPECT_EQ(f.source.loads("p1"), 2);
}

TEST(PictureCache, CountsFromTheSettingsAreBounded) {
    // A count below 1 is no cache: every load decodes and nothing stays; a
    // huge count is held to the most a stage can use.
    struct Case {
        int count, capacity, loads;
    };
    for (const Case c : {Case{0, 0, 2}, Case{-5, 0, 2}, Case{1, 1, 1}, Case{2000000000, 64, 1},
                         Case{PictureCache::kMaxCapacity + 1, 64, 1}}) {
        SCOPED_TRACE(c.count);
        CacheFixture f;
        f.cache.create(c.count);
        EXPECT_EQ(f.cache.capacity(), c.capacity);
        auto first = f.cache.getOrLoad("p1", AlphaMode::Keep);
        auto second = f.cache.getOrLoad("p1", AlphaMode::Keep);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->name(), "p1");
        EXPECT_EQ(f.source.loads("p1"), c.loads);
    }
}

TEST(PictureCache, EvictionLeavesHeldPicturesIntact) {
    CacheFixture f;
    SharedPicture held = f.cache.getOrLoad("p1", AlphaMode::Keep);
    for (const char* name : {"p2", "p3", "p2", "p3", "p4"})
        (void)f.cache.getOrLoad(name, AlphaMode::Keep);
    EXPECT_EQ(f.cache.find("p1"), -1);
    ASSERT_TRUE(held && held->valid());
    EXPECT_EQ(held->name(), "p1");
    f.cache.clear();
    EXPECT_EQ(f.order(), "- - -");
    EXPECT_TRUE(held->valid());
}

TEST(PictureCache, FailedLoadsAndMissingArchiveGiveNothing) {
    CacheFixture f;
    for (const char* name : {"p1", "p2", "p3"})
        (void)f.cache.getOrLoad(name, AlphaMode::Keep);
    // The evicted slot moved to the front and stays empty after the failure.
    EXPECT_EQ(f.cache.getOrLoad("missing", AlphaMode::Keep), nullptr);
    EXPECT_EQ(f.order(), "- p1 p2");

    PictureCache none(2);
    EXPECT_EQ(none.getOrLoad("p1", AlphaMode::Keep), nullptr);
    EXPECT_EQ(none.get(-1), nullptr);
    EXPECT_EQ(none.get(2), nullptr);
    none.touch(5); // outside the slots: nothing happens
}
