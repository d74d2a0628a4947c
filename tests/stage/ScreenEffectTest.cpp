#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SystemParams.h"
#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "stage/CrossFadeEffect.h"
#include "stage/CrossingEffect.h"
#include "stage/CutinEffect.h"
#include "stage/ParticleEffects.h"
#include "stage/ScrollEffects.h"
#include "stage/Stage.h"
#include "stage/StageCommands.h"
#include "support/TestPaths.h"
#include "util/Random.h"

#include "StageFixture.h"

#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace quilla;
using test::solid;

namespace {

constexpr std::uint32_t kRoom = 0xFF101010u;

struct WaitingHost : StageHost {
    bool wait = false;
    bool skip = false;
    bool skipping() const override { return skip; }
    bool beginTransitionWait() override { return wait; }
};

// A stage with an effect layer, pictures in memory and a clock moved by hand.
struct EffectFixture {
    test::TempDir dir;
    platform::VirtualTimerDevice timer;
    GameClock clock;
    std::optional<SystemParams> settings;
    VariableStore systemVariables{VariableScope::System};
    SeenPictureRegistry seen;
    DirtyRegion region;
    LayerList layers{&region};
    Random random{1};
    Engine engine;
    test::MemoryPictureSource source;
    SaveStateRecord record;
    WaitingHost host;
    std::unique_ptr<Stage> stage;

    explicit EffectFixture(int drawInterval = 10) {
        test::writeFile(dir / "sysparams.txt",
                        "effectDrawInterval\t" + std::to_string(drawInterval) + "\n");
        settings.emplace(dir / "sysparams.txt");
        EXPECT_TRUE(clock.start(GameClock::defaultUnit, timer));
        engine.clock = &clock;
        engine.settings = &*settings;
        engine.systemVariables = &systemVariables;
        engine.seenPictures = &seen;
        engine.layers = &layers;
        engine.random = &random;
        source.addPicture(PictureKind::Background, "room", solid(800, 600, kRoom));
        for (const char* size : {"S", "M", "L"}) {
            source.addPicture(PictureKind::System, std::string("snow") + size + ".png",
                              solid(8, 8, 0xFFFFFFFFu));
            source.addPicture(PictureKind::System, std::string("flake") + size + ".png",
                              solid(4, 4, 0xFFFFFFFFu));
        }
        stage = std::make_unique<Stage>(engine, &source, record, host);
    }
    // Moves the clock by `ticks` and runs one effect update.
    void pass(int ticks) {
        for (int i = 0; i < ticks; ++i)
            timer.fire();
        region.Clear();
        stage->updateEffect();
    }
    const Surface* layerSurface() { return stage->effectLayer().drawnSurface(); }
    int opaquePixels() {
        const Surface* s = layerSurface();
        int n = 0;
        for (int y = 0; s && y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x)
                n += (s->row32(y)[x] >> 24) != 0;
        return n;
    }
};

} // namespace

TEST(ScreenEffect, EffectArguments) {
    struct Case {
        std::vector<std::string> args;
        EffectArguments expected;
    };
    const Case cases[] = {
        {{"Snow2", "flake", "100", "5"}, {"Snow2", "flake", 100, 5, -1}},
        {{"fadeout"}, {"fadeout", "", -1, -1, -1}},
        {{"Cutin", "pic", "x", "-300", "2.5"}, {"Cutin", "pic", -1, -300, -1}},
        {{}, {"", "", -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const EffectArguments a = EffectArguments::parse(c.args);
        EXPECT_EQ(a.name, c.expected.name);
        EXPECT_EQ(a.file, c.expected.file);
        EXPECT_EQ(a.count, c.expected.count);
        EXPECT_EQ(a.speed, c.expected.speed);
        EXPECT_EQ(a.param, c.expected.param);
    }
}

TEST(ScreenEffect, TimerPacesUpdates) {
    EffectTimer t;
    EXPECT_EQ(t.due(100, 10), 1); // the first update counts one tick
    EXPECT_EQ(t.due(105, 10), 0);
    EXPECT_EQ(t.due(110, 10), 10);
    EXPECT_EQ(t.due(135, 10), 25);
}

TEST(ScreenEffect, DrawIntervalSettingThrottlesParticles) {
    EffectFixture f(30);
    f.stage->setEffect("Snow2", "flake", 20, 5, -1); // trails: every draw changes the layer
    for (int i = 0; i < 10; ++i)
        f.pass(30);
    ASSERT_GT(f.opaquePixels(), 0);
    Surface before;
    ASSERT_TRUE(before.CopyFrom(*f.layerSurface()));
    f.pass(29); // not yet due
    EXPECT_EQ(0, std::memcmp(before.data(), f.layerSurface()->data(), before.sizeInBytes()));
    EXPECT_EQ(f.region.count(), 0);
    f.pass(1);
    EXPECT_NE(0, std::memcmp(before.data(), f.layerSurface()->data(), before.sizeInBytes()));
}

TEST(ScreenEffect, FadeoutLetsSnowFadeAndGo) {
    EffectFixture f;
    f.stage->setEffect("Snow", "", -1, -1, -1);
    auto* snow = dynamic_cast<SnowEffect*>(f.stage->effect());
    ASSERT_NE(snow, nullptr);
    for (int i = 0; i < 30; ++i)
        f.pass(10);
    EXPECT_EQ(snow->fadeLevel(), 256);
    EXPECT_GT(f.opaquePixels(), 0);
    EXPECT_EQ(f.record.effectMethod, "Snow");

    f.stage->setEffect("fadeout", "", -1, -1, -1);
    EXPECT_EQ(f.record.effectMethod, "");
    ASSERT_EQ(f.stage->effect(), snow); // fades by itself
    int level = snow->fadeLevel();
    int passes = 0;
    while (f.stage->effect() && passes < 100) {
        f.pass(10);
        ++passes;
        if (f.stage->effect()) {
            EXPECT_LE(snow->fadeLevel(), level);
            level = snow->fadeLevel();
        }
    }
    EXPECT_EQ(f.stage->effect(), nullptr);
    EXPECT_GT(passes, 2);
    EXPECT_FALSE(f.stage->effectLayer().hasSurface());
}

TEST(ScreenEffect, Snow2RetuneLetsFlakesDieOut) {
    EffectFixture f;
    f.stage->setEffect("Snow2", "flake", 100, 5, -1);
    auto* snow = dynamic_cast<Snow2Effect*>(f.stage->effect());
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->alive(), 100);
    f.stage->setEffect("Snow2", "flake", 40, 5, -1);
    ASSERT_EQ(f.stage->effect(), snow);
    EXPECT_EQ(snow->targetCount(), 40);
    EXPECT_EQ(f.record.effectCount, 40);
    int alive = snow->alive();
    for (int i = 0; i < 20000 && alive > 40; ++i) {
        f.pass(20);
        EXPECT_LE(snow->alive(), alive); // retired, never reborn
        EXPECT_GE(snow->alive(), 40);
        alive = snow->alive();
    }
    EXPECT_EQ(alive, 40);
    // Once at the count, dying flakes are reborn.
    for (int i = 0; i < 300; ++i)
        f.pass(20);
    EXPECT_EQ(snow->alive(), 40);
}

TEST(ScreenEffect, Snow2NegativeSpeedDrawsWithoutTrails) {
    for (const int speed : {5, -5}) {
        EffectFixture f;
        f.stage->setEffect("Snow2", "flake", 1, speed, -1);
        auto* snow = dynamic_cast<Snow2Effect*>(f.stage->effect());
        ASSERT_NE(snow, nullptr);
        EXPECT_EQ(snow->trails(), speed >= 0);
        int most = 0;
        for (int i = 0; i < 40; ++i) {
            f.pass(10);
            most = std::max(most, f.opaquePixels());
        }
        // One 4 x 4 flake: without trails never more than its own pixels.
        if (speed < 0)
            EXPECT_LE(most, 16);
        else
            EXPECT_GT(most, 16);
        EXPECT_GT(most, 0);
    }
}

TEST(ScreenEffect, ParticleCountsAndSpeedsFromScriptsAreBounded) {
    // Counts a script can write (up to 2^31 - 1) are held to what a screen
    // can show, and the most negative speed is a speed like any other.
    struct Case {
        const char* name;
        int count, speed;
    };
    for (const Case c : {Case{"Snow2", 2000000000, 5}, Case{"Snow2H", 200, INT_MIN},
                         Case{"Snow2", 7000, INT_MAX}, Case{"Firefly", INT_MAX, INT_MIN}}) {
        SCOPED_TRACE(c.name);
        EffectFixture f;
        f.stage->setEffect(c.name, "flake", c.count, c.speed, -1);
        ASSERT_NE(f.stage->effect(), nullptr);
        f.pass(20);
        const int bounded = std::min(c.count, ParticleEffect::kMaxParticles);
        if (auto* snow = dynamic_cast<Snow2Effect*>(f.stage->effect())) {
            EXPECT_EQ(snow->targetCount(), bounded);
            EXPECT_LE(snow->flakes().size(), static_cast<std::size_t>(bounded));
            // Retuned by a later .effect with only a new count.
            EXPECT_TRUE(snow->setTargetCount(INT_MAX));
            EXPECT_EQ(snow->targetCount(), ParticleEffect::kMaxParticles);
        }
        // The record keeps what the script asked for.
        EXPECT_EQ(f.record.effectCount, c.count);
    }
}

TEST(ScreenEffect, FlakesAreBornOnTheScreenWhicheverWayTheyMove) {
    // Every snow effect starts its flakes with x in 0..899 and y in 0..659
    // (16.16 fixed point), the margins drawn around the screen.
    struct Case {
        const char* name;
        int count, speed;
    };
    for (const Case c : {Case{"Snow", -1, -1}, Case{"SnowH", -1, -1}, Case{"Sakura", -1, -1},
                         Case{"Snow2", 200, 5}, Case{"Snow2H", 200, 5}, Case{"Snow2HR", 200, 5}}) {
        SCOPED_TRACE(c.name);
        EffectFixture f;
        f.stage->setEffect(c.name, "flake", c.count, c.speed, -1);
        const std::vector<Flake>* flakes = nullptr;
        if (auto* snow = dynamic_cast<SnowEffect*>(f.stage->effect())) flakes = &snow->flakes();
        if (auto* snow = dynamic_cast<Snow2Effect*>(f.stage->effect())) flakes = &snow->flakes();
        ASSERT_NE(flakes, nullptr);
        std::int64_t least = 0, mostX = 0, mostY = 0;
        for (const Flake& flake : *flakes) {
            least = std::min({least, flake.x, flake.y});
            mostX = std::max(mostX, flake.x >> 16);
            mostY = std::max(mostY, flake.y >> 16);
        }
        EXPECT_EQ(least, 0);
        EXPECT_LT(mostY, 660);
        EXPECT_LT(mostX, 900);
        EXPECT_GE(mostX, 660); // the right of the screen is not left empty
    }

    // Flakes fast enough to cross the screen in one tick are all reborn at
    // the edge they come from, spread along it like new ones.
    for (const char* name : {"Snow2", "Snow2H", "Snow2HR"}) {
        SCOPED_TRACE(name);
        EffectFixture f;
        f.stage->setEffect(name, "flake", 200, 240000, -1);
        auto* snow = dynamic_cast<Snow2Effect*>(f.stage->effect());
        ASSERT_NE(snow, nullptr);
        f.pass(1);
        ASSERT_EQ(snow->alive(), 200);
        const bool blowing = std::string_view(name) != "Snow2";
        std::int64_t alongLeast = 0, alongMost = -30, acrossLeast = 900, acrossMost = 0;
        for (const Flake& flake : snow->flakes()) {
            const std::int64_t along = (blowing ? flake.x : flake.y) >> 16;
            const std::int64_t across = (blowing ? flake.y : flake.x) >> 16;
            alongLeast = std::min(alongLeast, along);
            alongMost = std::max(alongMost, along);
            acrossLeast = std::min(acrossLeast, across);
            acrossMost = std::max(acrossMost, across);
        }
        EXPECT_GT(alongLeast, -30);
        EXPECT_LE(alongMost, 0);
        EXPECT_GE(acrossLeast, 0);
        EXPECT_LT(acrossMost, blowing ? 660 : 900);
    }
}

TEST(ScreenEffect, CutinSlidesInHoldsAndSlidesOut) {
    EffectFixture f;
    f.source.addPicture(PictureKind::Background, "pic", solid(100, 50, 0xFF336699u));
    f.stage->setEffect("Cutin", "pic", 200, -300, -1);
    auto* cutin = dynamic_cast<CutinEffect*>(f.stage->effect());
    ASSERT_NE(cutin, nullptr);
    EXPECT_DOUBLE_EQ(cutin->factor(), 3.0);
    EXPECT_EQ(cutin->bandTop(), 275);
    EXPECT_TRUE(f.seen.Seen("pic"));
    for (const int x : {798, 792, 774, 720, 558, 72, 0}) {
        f.pass(4);
        EXPECT_EQ(cutin->x(), x);
    }
    EXPECT_EQ(cutin->phase(), CutinEffect::Phase::Holding);
    const Surface& s = *f.layerSurface();
    EXPECT_EQ(s.GetPixelRaw(0, 275), 0xFF336699u);
    EXPECT_EQ(s.GetPixelRaw(99, 324), 0xFF336699u);
    EXPECT_EQ(s.GetPixelRaw(100, 300), 0u); // the strip it crossed is clear
    f.pass(3);                              // updates come at least 4 ticks apart
    for (int i = 0; i < 49; ++i)
        f.pass(4); // 196 ticks held
    EXPECT_EQ(cutin->phase(), CutinEffect::Phase::Holding);
    f.pass(4);
    EXPECT_EQ(cutin->phase(), CutinEffect::Phase::SlidingOut);
    EXPECT_EQ(cutin->x(), 0);
    for (const int x : {-2, -8, -26, -80}) {
        f.pass(4);
        EXPECT_EQ(cutin->x(), x);
    }
    EXPECT_EQ(s.GetPixelRaw(0, 275), 0xFF336699u);
    EXPECT_EQ(s.GetPixelRaw(20, 275), 0u);
    f.pass(4);
    EXPECT_EQ(cutin->phase(), CutinEffect::Phase::Done);
    EXPECT_EQ(s.GetPixelRaw(0, 275), 0u);
    EXPECT_FALSE(cutin->isFinished()); // it stays until replaced
}

TEST(ScreenEffect, UnknownOrSkippedNameRecordsNothing) {
    EffectFixture f;
    f.stage->setEffect("Snow", "", -1, -1, -1);
    ScreenEffect* snow = f.stage->effect();
    f.stage->setEffect("Hail", "x", 1, 2, 3);
    EXPECT_EQ(f.stage->effect(), snow);
    EXPECT_EQ(f.record.effectMethod, "");
    EXPECT_EQ(f.record.effectCount, -1);
    // A cut-in is not shown while skipping, but the running effect goes.
    f.source.addPicture(PictureKind::Background, "pic", solid(10, 10, 0xFFFFFFFFu));
    f.host.skip = true;
    f.stage->setEffect("Cutin", "pic", 10, 100, -1);
    EXPECT_EQ(f.stage->effect(), nullptr);
    EXPECT_EQ(f.record.effectMethod, "");
}

TEST(ScreenEffect, EndIsLeftOutOfTheNewPictureAndRemovedAtTheSwap) {
    EffectFixture f;
    f.source.addPicture(PictureKind::System, "crossing1.png", solid(180, 151, 0xFFFF0000u));
    f.source.addPicture(PictureKind::System, "crossing2.png", solid(164, 140, 0xFF00FF00u));
    f.stage->setStage("", 0, 0, "room", 0, 0, Stage::Stands{});
    f.stage->setEffect("Crossing", "", -1, -1, -1);
    f.pass(1);
    ASSERT_EQ(f.layerSurface()->GetPixelRaw(700, 200), 0xFFFF0000u); // lamp 0 lit
    f.stage->setEffect("end", "", -1, -1, -1);
    EXPECT_EQ(f.record.effectMethod, "");
    ASSERT_NE(f.stage->effect(), nullptr);

    f.host.wait = true;
    f.stage->setStage("", 0, 0, "room", 0, 0, Stage::Stands{});
    ASSERT_TRUE(f.stage->transitionRunning());
    EXPECT_EQ(f.stage->transition().oldCapture().GetPixelRaw(700, 200),
              test::over(kRoom, 0xFFFF0000u));
    EXPECT_EQ(f.stage->transition().newCapture().GetPixelRaw(700, 200), kRoom);
    EXPECT_NE(f.stage->effect(), nullptr); // still there until the swap
    EXPECT_FALSE(f.stage->transitionPass(true));
    EXPECT_EQ(f.stage->effect(), nullptr);
}

TEST(ScreenEffect, CrossFadeMixesAndPingPongs) {
    EffectFixture f;
    f.source.addPicture(PictureKind::Background, "a", solid(800, 600, 0xFF204060u));
    f.source.addPicture(PictureKind::Background, "b", solid(800, 600, 0xFF6021A0u));
    f.stage->setEffect("CrossFade", "a:missing:b", 64, 1, -1);
    auto* fade = dynamic_cast<CrossFadeEffect*>(f.stage->effect());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->pictureCount(), 2);
    const Surface& s = *f.layerSurface();
    f.pass(1);
    EXPECT_EQ(s.GetPixelRaw(5, 5), 0xFF204060u);
    f.pass(1);
    // out = a + floor((b - a) x 64 / 256): red +16, green -7.75 -> -8, blue +16.
    EXPECT_EQ(s.GetPixelRaw(5, 5), 0xFF303870u);
    f.pass(1);
    f.pass(1);
    f.pass(1); // alpha reached 256: the next picture whole, indices move on
    EXPECT_EQ(s.GetPixelRaw(5, 5), 0xFF6021A0u);
    EXPECT_EQ(fade->currentIndex(), 1);
    EXPECT_EQ(fade->nextIndex(), 0);
    EXPECT_EQ(fade->alpha(), 64);
}

TEST(ScreenEffect, CrossFade2PaintsIntoTheBackground) {
    EffectFixture f;
    f.source.addPicture(PictureKind::Background, "a", solid(800, 600, 0xFF204060u));
    f.source.addPicture(PictureKind::Background, "b", solid(800, 600, 0xFF6021A0u));
    f.source.addPicture(PictureKind::Standing, "girl", solid(100, 100, 0xFFFF0000u));
    Stage::Stands stands{};
    stands[0] = {"girl", 400, 0};
    f.stage->setStage("", 0, 0, "room", 0, 0, stands);
    f.stage->setEffect("CrossFade2", "a:b", 64, 1, -1);
    f.pass(1);
    f.pass(1);
    const StageComposition* c = f.stage->current();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->bgName(), "b");
    EXPECT_EQ(c->bgPicture()->GetPixelRaw(0, 0), 0xFF303870u);
    const Surface& main = f.stage->buffers().frontSurface(StageBuffers::Pair::Main);
    EXPECT_EQ(main.GetPixelRaw(400, 550), 0xFF303870u); // over the stand too
    // The cached pictures stay as they were.
    EXPECT_EQ(f.stage->bgCache().lookup("a")->GetPixelRaw(0, 0), 0xFF204060u);
}

namespace {

// A 1000 x 600 panorama whose every pixel holds its column number.
Surface columnPicture() {
    Surface wide;
    EXPECT_TRUE(wide.Create(1000, 600, 32));
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x)
            wide.row32(y)[x] = 0xFF000000u | static_cast<unsigned>(x);
    return wide;
}

} // namespace

TEST(ScreenEffect, WScrollWrapsAroundThePicture) {
    EffectFixture f;
    f.source.addPicture(PictureKind::Background, "wide", columnPicture());
    f.stage->setEffect("WScroll", "wide:900", 100, 10, -1);
    f.pass(1); // total 1: x = 900 + 1 x 10 / 10
    const Surface& s = *f.layerSurface();
    EXPECT_EQ(s.GetPixelRaw(0, 0), 0xFF000000u | 901u);
    EXPECT_EQ(s.GetPixelRaw(98, 10), 0xFF000000u | 999u);
    EXPECT_EQ(s.GetPixelRaw(99, 10), 0xFF000000u | 0u);
    EXPECT_EQ(s.GetPixelRaw(799, 599), 0xFF000000u | 700u);
    f.pass(100); // total 101: x = 900 + 101 = 1001, column 1
    EXPECT_EQ(s.GetPixelRaw(0, 0), 0xFF000000u | 1u);

    // Without a picture to be had: opaque red.
    f.stage->setEffect("WScroll", "nothing", 100, 10, -1);
    f.pass(10);
    EXPECT_EQ(f.layerSurface()->GetPixelRaw(400, 300), 0xFFFF0000u);
}

TEST(ScreenEffect, WScrollSpeedSignSetsTheDirection) {
    struct Case {
        const char* file;
        int speed, later, column; // `later`: ticks to a second update
    };
    // Speed 30 wraps every 333 ticks (1000 x 10 / 30): after 334 ticks the
    // window is 3 columns on, not 1002.
    for (const Case c : {Case{"wide:900", 10, 0, 901}, Case{"wide:900", -10, 0, 899},
                         Case{"wide", -10, 0, 999}, Case{"wide:900", 30, 333, 903},
                         Case{"wide:900", -30, 333, 897}, Case{"wide:900", 0, 49, 900}}) {
        SCOPED_TRACE(testing::Message() << c.file << " speed " << c.speed);
        EffectFixture f;
        f.source.addPicture(PictureKind::Background, "wide", columnPicture());
        f.stage->setEffect("WScroll", c.file, 100, c.speed, -1);
        f.pass(1); // the first update counts one tick
        if (c.later) f.pass(c.later);
        auto* effect = dynamic_cast<WScrollEffect*>(f.stage->effect());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->windowX(), c.column);
        const Surface& s = *f.layerSurface();
        EXPECT_EQ(s.GetPixelRaw(0, 0), 0xFF000000u | static_cast<unsigned>(c.column));
        EXPECT_EQ(s.GetPixelRaw(999 - c.column, 5), 0xFF000000u | 999u);
        EXPECT_EQ(s.GetPixelRaw(1000 - c.column, 5), 0xFF000000u);
    }
}

TEST(ScreenEffect, RestoreStartsTheSavedEffect) {
    EffectFixture f;
    SaveStateRecord saved;
    saved.bgName = "room";
    saved.setEffect("Snow2", "flake", 30, 4, -1);
    f.stage->restore(saved);
    ASSERT_NE(f.stage->effect(), nullptr);
    EXPECT_EQ(f.stage->effect()->name(), "Snow2");
    EXPECT_EQ(f.record.effectCount, 30);
    // The same values again keep the running effect.
    ScreenEffect* running = f.stage->effect();
    f.stage->setEffect("Snow2", "flake", 30, 4, -1);
    EXPECT_EQ(f.stage->effect(), running);
}

namespace {

// A picture whose pixels tell where they came from: red = column / 256,
// blue = column % 256, green = row.
Surface coded(int width, int height) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] =
                0xFF000000u | static_cast<unsigned>((x / 256) << 16 | (y & 0xFF) << 8 | (x % 256));
    return s;
}

std::uint32_t codeAt(int x, int y) {
    return 0xFF000000u | static_cast<unsigned>((x / 256) << 16 | (y & 0xFF) << 8 | (x % 256));
}

// Alpha blending an opaque pixel lands within 1/256 of it on every channel.
bool blendedTo(std::uint32_t pixel, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > 2) return false;
    }
    return true;
}

// A stage with a 1000-wide panorama at column 200, a 1000 x 700 foreground
// (part A), a 900 x 650 one (part B) and a 400 x 100 stand in slot 0.
struct SwayFixture : EffectFixture {
    VariableStore gameVariables{VariableScope::Game};

    SwayFixture() : EffectFixture(1) {
        engine.gameVariables = &gameVariables;
        source.addPicture(PictureKind::Background, "pano", coded(1000, 600));
        source.addPicture(PictureKind::Background, "front", coded(1000, 700));
        source.addPicture(PictureKind::Background, "back", coded(900, 650));
        source.addPicture(PictureKind::Standing, "tree", coded(400, 100));
    }
    void build(std::string_view fg) {
        Stage::Stands stands{};
        stands[0] = {"tree", 400, 0};
        stage->setStage(fg, 0, 0, "pano", 200, 0, stands);
    }
    SwayScrollEffect* effect() { return dynamic_cast<SwayScrollEffect*>(stage->effect()); }
    Surface& foreground(StageBuffers::Pair part) { return stage->buffers().frontSurface(part); }
};

} // namespace

TEST(ScreenEffect, WScroll2ScrollsBackgroundAtAFifthAndSwaysTheForeground) {
    SwayFixture f;
    f.build("front");
    // SPEED 1000: 100 units a tick; COUNT 400: a quarter period after one tick.
    f.stage->setEffect("WScroll2", "", 400, 1000, -1);
    ASSERT_NE(f.effect(), nullptr);
    f.pass(1);
    const Surface& s = *f.layerSurface();
    // Background from column 200 + 100 / 5, wrapping at column 1000.
    EXPECT_EQ(f.effect()->backgroundColumn(), 220);
    EXPECT_EQ(s.GetPixelRaw(0, 0), codeAt(220, 0));
    EXPECT_EQ(s.GetPixelRaw(779, 10), codeAt(999, 10));
    EXPECT_EQ(s.GetPixelRaw(780, 10), codeAt(0, 10));
    // The stand on the bottom edge from its middle column 200 + 100, wrapping
    // at its width of 400.
    EXPECT_EQ(f.effect()->firstStandPosition(), 300);
    EXPECT_TRUE(blendedTo(s.GetPixelRaw(0, 550), codeAt(300, 50)));
    EXPECT_TRUE(blendedTo(s.GetPixelRaw(99, 599), codeAt(399, 99)));
    EXPECT_TRUE(blendedTo(s.GetPixelRaw(100, 500), codeAt(0, 0)));
    EXPECT_TRUE(blendedTo(s.GetPixelRaw(110, 500), codeAt(10, 0)));
    // sin(pi / 2) times the extra size (200, 100).
    EXPECT_EQ(f.stage->fgX(), 200);
    EXPECT_EQ(f.stage->fgY(), 100);
    EXPECT_EQ(f.foreground(StageBuffers::Pair::ForegroundA).GetPixelRaw(0, 0), codeAt(200, 100));

    f.pass(1); // 200 units: half a period, the foreground is back at 0
    EXPECT_EQ(f.effect()->backgroundColumn(), 240);
    EXPECT_EQ(f.effect()->firstStandPosition(), 0);
    EXPECT_EQ(f.stage->fgX(), 0);
    EXPECT_EQ(f.stage->fgY(), 0);

    // A new stage keeps the swayed foreground and puts the stand where it
    // scrolled to.
    EXPECT_TRUE(f.effect()->keepsForegroundPosition());
    EXPECT_TRUE(f.effect()->overridesFirstStand());
    EXPECT_TRUE(f.effect()->recreateOnRepeat());
    f.pass(1); // 300 units: three quarters
    EXPECT_EQ(f.stage->fgX(), 200);
    f.stage->setStage("front", 5, 5, "pano", 0, 0, Stage::Stands{{"tree", 10, 0}});
    EXPECT_EQ(f.stage->fgX(), 200);
    EXPECT_EQ(f.stage->fgY(), 100);
}

TEST(ScreenEffect, WScroll2SlowSpeedAndPause) {
    SwayFixture f;
    f.build("");
    f.stage->setEffect("WScroll2", "", 100, 13, -1);
    ScreenEffect* effect = f.stage->effect();
    f.pass(1); // 1 unit: below 2, nothing drawn
    EXPECT_EQ(f.region.count(), 0);
    EXPECT_EQ(f.effect()->firstStandPosition(), 200);
    f.pass(4); // 6 units: one background column, one unit carried
    EXPECT_EQ(f.effect()->backgroundColumn(), 201);
    EXPECT_EQ(f.effect()->firstStandPosition(), 206);
    f.pass(4); // 11 units: 5 more, with the carried one 6: one more column
    EXPECT_EQ(f.effect()->backgroundColumn(), 202);

    // Paused (the value is not looked at) while the variable exists in
    // either store; the paused ticks are not made up afterwards.
    for (VariableStore* store : {&f.gameVariables, &f.systemVariables}) {
        store->Set("wscroll2pause", "0");
        f.pass(50);
        EXPECT_EQ(f.effect()->firstStandPosition(), 211);
        EXPECT_EQ(f.region.count(), 0);
        store->Set("wscroll2pause", "");
    }
    f.pass(10); // total 19: 24 units
    EXPECT_EQ(f.effect()->firstStandPosition(), 224);
    // WScroll3 takes no pause.
    f.systemVariables.Set("wscroll2pause", "1");
    f.stage->setEffect("WScroll3", "", 100, -1, 50);
    f.pass(1);
    EXPECT_EQ(f.effect()->firstStandPosition(), 205);
    EXPECT_NE(f.stage->effect(), effect);
}

TEST(ScreenEffect, WScroll3SwaysBothForegroundsAndStopsForAStageChange) {
    SwayFixture f;
    f.build("front+back");
    // PARAM 1000 is the speed, COUNT 400 and SPEED 800 the two periods.
    f.stage->setEffect("WScroll3", "", 400, 800, 1000);
    ASSERT_NE(f.effect(), nullptr);
    EXPECT_EQ(f.effect()->name(), "WScroll3");
    f.pass(1); // 100 units: a quarter and an eighth
    EXPECT_EQ(f.stage->fgX(), 200);
    EXPECT_EQ(f.effect()->foregroundX(1), 70); // 0.707 x 100
    EXPECT_EQ(f.effect()->foregroundY(1), 35); // 0.707 x 50
    f.pass(1);                                 // 200 units: a quarter of the second period
    EXPECT_EQ(f.effect()->foregroundX(1), 100);
    EXPECT_EQ(f.effect()->foregroundY(1), 50);
    EXPECT_EQ(f.foreground(StageBuffers::Pair::ForegroundB).GetPixelRaw(0, 0), codeAt(100, 50));

    // A SPEED of 0 or less sways the second part with COUNT.
    f.stage->setEffect("WScroll3", "", 400, 0, 1000);
    f.pass(1);
    EXPECT_EQ(f.effect()->foregroundX(1), 100);

    // While a stage change is pending the scroll goes on, the foreground stays.
    f.effect()->stageChanged(true);
    f.pass(1); // 200 units would bring part A back to 0
    EXPECT_EQ(f.effect()->firstStandPosition(), 0);
    EXPECT_EQ(f.stage->fgX(), 200);
    f.effect()->stageChanged(false);
    f.pass(1); // 300 units
    EXPECT_EQ(f.stage->fgX(), 200);
    EXPECT_EQ(f.effect()->firstStandPosition(), 100);
}

TEST(ScreenEffect, WScroll2NegativeSpeedScrollsTheOtherWay) {
    for (const char* name : {"WScroll2", "WScroll3"}) {
        SCOPED_TRACE(name);
        SwayFixture f;
        f.build("front");
        const bool three = std::string_view(name) == "WScroll3";
        // -500 units a tick: the background back 100 columns a tick from
        // 200, the stand back 500 from its middle column 200.
        f.stage->setEffect(name, "", 400, three ? 800 : -5000, three ? -5000 : -1);
        ASSERT_NE(f.effect(), nullptr);
        f.pass(1);
        EXPECT_EQ(f.effect()->backgroundColumn(), 100);
        EXPECT_EQ(f.effect()->firstStandPosition(), 100); // -300 wraps at 400
        f.pass(2);                                        // -1500 units
        EXPECT_EQ(f.effect()->backgroundColumn(), 900);
        EXPECT_EQ(f.effect()->firstStandPosition(), 300);
        EXPECT_EQ(f.layerSurface()->GetPixelRaw(0, 0), codeAt(900, 0));
        EXPECT_EQ(f.layerSurface()->GetPixelRaw(100, 0), codeAt(0, 0));
    }
}

TEST(ScreenEffect, WScroll2FallbackPictures) {
    {
        // No stage at all: an opaque green background under an opaque red stand.
        EffectFixture f(1);
        f.stage->setEffect("WScroll2", "", 100, 50, -1);
        f.pass(1);
        auto* effect = dynamic_cast<SwayScrollEffect*>(f.stage->effect());
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->background(), nullptr);
        EXPECT_EQ(effect->background()->GetPixelRaw(799, 599), 0xFF00FF00u);
        EXPECT_EQ(effect->stand()->GetPixelRaw(0, 0), 0xFFFF0000u);
        EXPECT_TRUE(blendedTo(f.layerSurface()->GetPixelRaw(400, 300), 0xFFFF0000u));
        EXPECT_EQ(effect->firstStandPosition(), 405); // 800 / 2 + 5
    }
    {
        // A stage without stands: its background under a red stand.
        SwayFixture f;
        f.stage->setStage("", 0, 0, "pano", 0, 0, Stage::Stands{});
        f.stage->setEffect("WScroll2", "", 100, 50, -1);
        f.pass(1);
        EXPECT_EQ(f.effect()->background()->GetPixelRaw(5, 5), codeAt(5, 5));
        EXPECT_TRUE(blendedTo(f.layerSurface()->GetPixelRaw(0, 0), 0xFFFF0000u));
    }
}

namespace {

// Calls `check` on every layer pixel that is not all zero; returns how many.
template <typename F> int forEachDrawn(const Surface& s, F check) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (const std::uint32_t p = s.row32(y)[x]) {
                check(x, y, p);
                ++n;
            }
    return n;
}

} // namespace

TEST(ScreenEffect, SakuraColoursFlakesWithTheOverlayAndNeverDims) {
    EffectFixture f;
    // Overlay red 0x40 (< 128), green 0xC0 and blue 0x80 (>= 128).
    f.source.addPicture(PictureKind::System, "snowOverlay.png", solid(800, 600, 0xFF40C080u));
    Surface flake = solid(8, 8, 0x80604020u);
    for (int y = 0; y < 8; ++y)
        flake.row32(y)[0] = 0x00FFFFFFu; // see-through: left alone
    for (const char* size : {"S", "M", "L"}) {
        Surface copy;
        ASSERT_TRUE(copy.CopyFrom(flake));
        f.source.addPicture(PictureKind::System, std::string("snow") + size + ".png",
                            std::move(copy));
    }
    // red 2 x 64 x 96 / 255 = 48; green 2 x (192 + 64 - 48) - 255 = 161;
    // blue 2 x (128 + 32 - 16) - 255 = 33; alpha the flake's own.
    constexpr std::uint32_t kExpected = 0x8030A121u;
    f.stage->setEffect("Sakura", "", -1, -1, -1);
    auto* sakura = dynamic_cast<SnowEffect*>(f.stage->effect());
    ASSERT_NE(sakura, nullptr);
    const auto allExpected = [&] {
        int wrong = 0;
        const int n = forEachDrawn(*f.layerSurface(),
                                   [&](int, int, std::uint32_t p) { wrong += p != kExpected; });
        EXPECT_GT(n, 0);
        EXPECT_EQ(wrong, 0);
    };
    f.pass(1);
    EXPECT_EQ(sakura->fadeLevel(), 0); // not faded in, yet painted in full
    allExpected();
    for (int i = 0; i < 20; ++i)
        f.pass(10);
    f.stage->setEffect("fadeout", "", -1, -1, -1);
    f.pass(10);
    f.pass(10);
    ASSERT_NE(f.stage->effect(), nullptr);
    EXPECT_LT(sakura->fadeLevel(), 256);
    allExpected(); // fading out does not dim the petals
    for (int i = 0; i < 100 && f.stage->effect(); ++i)
        f.pass(10);
    EXPECT_EQ(f.stage->effect(), nullptr);
}

TEST(ScreenEffect, RainDrawsItsDropsAsLines) {
    for (const char* name : {"Rain", "RainH"}) {
        SCOPED_TRACE(name);
        EffectFixture f;
        f.stage->setEffect(name, "", -1, -1, -1);
        auto* rain = dynamic_cast<RainEffect*>(f.stage->effect());
        ASSERT_NE(rain, nullptr);
        for (int i = 0; i < 30; ++i)
            f.pass(10); // let drops be reborn with a faded-in brightness
        const std::vector<RainEffect::Drop> drops = rain->drops();
        ASSERT_EQ(drops.size(), 200u);
        f.pass(10);
        const Surface& s = *f.layerSurface();
        const auto inside = [](int x, int y) { return x >= 0 && x <= 800 && y >= 0 && y <= 600; };
        std::vector<Rect> boxes;
        for (const auto& d : drops)
            if (inside(d.x, d.y) && inside(d.x + d.dx, d.y + d.dy))
                boxes.push_back({std::min(d.x, d.x + d.dx), std::min(d.y, d.y + d.dy),
                                 std::max(d.x, d.x + d.dx) + 1, std::max(d.y, d.y + d.dy) + 1});
        const auto covered = [&](int x, int y, const Rect* self) {
            for (const Rect& b : boxes)
                if (&b != self && b.contains(x, y)) return true;
            return false;
        };
        // Every drawn pixel has the rain colour and lies on a drawn drop.
        int wrong = 0;
        forEachDrawn(s, [&](int x, int y, std::uint32_t p) {
            wrong += (p & 0xFFFFFFu) != 0xEBEBFFu || (p >> 24) >= 160 || !covered(x, y, nullptr);
        });
        EXPECT_EQ(wrong, 0);
        int drawnAlone = 0, skipped = 0;
        std::size_t box = 0;
        for (const auto& d : drops) {
            const bool whole = inside(d.x, d.y) && inside(d.x + d.dx, d.y + d.dy);
            const Rect* self = whole ? &boxes[box++] : nullptr;
            if (d.x >= 800 || d.y >= 600 || d.x < 0 || d.y < 0 || covered(d.x, d.y, self)) continue;
            const std::uint32_t p = s.GetPixelRaw(d.x, d.y);
            if (whole) {
                // The drop's start carries its brightness as alpha.
                EXPECT_EQ(p, static_cast<std::uint32_t>(d.brightness) << 24 | 0xEBEBFFu);
                drawnAlone += d.brightness > 0;
            } else {
                EXPECT_EQ(p, 0u); // an end off screen: not drawn at all
                ++skipped;
            }
        }
        EXPECT_GT(drawnAlone, 0);
        EXPECT_GT(skipped, 0);
    }
}

TEST(ScreenEffect, RainFadesInFourTimesFasterThanSnow) {
    for (const auto& [name, levels] :
         {std::pair<const char*, std::array<int, 4>>{"Rain", {0, 2, 7, 14}},
          {"Snow", {0, 0, 1, 2}}}) {
        SCOPED_TRACE(name);
        EffectFixture f;
        f.stage->setEffect(name, "", -1, -1, -1);
        auto* effect = dynamic_cast<ParticleEffect*>(f.stage->effect());
        ASSERT_NE(effect, nullptr);
        // Totals 1, 11, 21, 31 ticks.
        f.pass(1);
        EXPECT_EQ(effect->fadeLevel(), levels[0]);
        for (int i = 1; i < 4; ++i) {
            f.pass(10);
            EXPECT_EQ(effect->fadeLevel(), levels[static_cast<std::size_t>(i)]);
        }
    }
}

TEST(ScreenEffect, FireflyBrightnessAndCurve) {
    const std::pair<double, int> glow[] = {{0.0, 0},     {0.1, 100}, {0.25, 250},  {0.2549, 254},
                                           {0.255, 255}, {0.5, 255}, {0.755, 255}, {0.7551, 244},
                                           {0.875, 125}, {0.99, 10}};
    for (const auto& [t, b] : glow)
        EXPECT_EQ(FireflyEffect::brightness(t), b) << t;

    const std::array<int, 7> px{10, 20, 30, 40, 50, 60, 70};
    const std::array<int, 7> py{0, 600, 0, 600, 0, 600, 0};
    EXPECT_EQ(FireflyEffect::curvePoint(px, py, 0.0), (std::array<int, 2>{10, 0}));
    EXPECT_EQ(FireflyEffect::curvePoint(px, py, 1.0), (std::array<int, 2>{70, 0}));
    // Evenly spaced points move evenly; the odd points weigh 32 / 64 at the middle.
    EXPECT_EQ(FireflyEffect::curvePoint(px, py, 0.5), (std::array<int, 2>{40, 300}));
    // -191 / 64 = -2.98 truncates towards zero.
    const std::array<int, 7> neg{-3, -3, -3, -3, -3, -3, -2};
    EXPECT_EQ(FireflyEffect::curvePoint(neg, neg, 0.5), (std::array<int, 2>{-2, -2}));
}

TEST(ScreenEffect, FirefliesAreBornOneAnUpdateAndNeverRetired) {
    EffectFixture f;
    f.stage->setEffect("Firefly", "flake", 3, -20, -1);
    auto* fireflies = dynamic_cast<FireflyEffect*>(f.stage->effect());
    ASSERT_NE(fireflies, nullptr);
    EXPECT_EQ(fireflies->alive(), 0);
    for (const int alive : {1, 2, 3, 3}) {
        f.pass(10);
        EXPECT_EQ(fireflies->alive(), alive);
    }
    // Same file and absolute speed: retuned, and lowering the count retires none.
    f.stage->setEffect("Firefly", "flake", 1, 20, -1);
    ASSERT_EQ(f.stage->effect(), fireflies);
    int lit = 0;
    for (int i = 0; i < 50; ++i) { // lifetimes of 10 to 29 ticks: many rebirths
        f.pass(10);
        EXPECT_EQ(fireflies->alive(), 3);
        lit += f.opaquePixels() > 0;
    }
    EXPECT_GT(lit, 0);
}

TEST(ScreenEffect, CrossingAlternatesLampsAndOutlivesFadeout) {
    EffectFixture f;
    f.source.addPicture(PictureKind::System, "crossing1.png", solid(180, 151, 0xFFFF0000u));
    f.source.addPicture(PictureKind::System, "crossing2.png", solid(10, 10, 0xFF00FF00u));
    f.stage->setEffect("Crossing", "", -1, -1, -1);
    auto* crossing = dynamic_cast<CrossingEffect*>(f.stage->effect());
    ASSERT_NE(crossing, nullptr);
    const Surface& s = *f.layerSurface();
    f.pass(1);
    EXPECT_EQ(crossing->litLamp(), 0);
    EXPECT_EQ(s.GetPixelRaw(620, 180), 0xFFFF0000u);
    EXPECT_EQ(s.GetPixelRaw(799, 330), 0xFFFF0000u);
    for (int i = 0; i < 4; ++i)
        f.pass(10);
    EXPECT_EQ(crossing->litLamp(), 0); // 40 ticks
    f.pass(10);
    EXPECT_EQ(crossing->litLamp(), 1);
    EXPECT_EQ(crossing->volume(), 12); // total 51 / 4
    EXPECT_EQ(s.GetPixelRaw(620, 180), 0u);
    EXPECT_EQ(s.GetPixelRaw(799, 330), 0u);
    EXPECT_EQ(s.GetPixelRaw(584, 331), 0xFF00FF00u); // at the corner of lamp 1
    EXPECT_EQ(s.GetPixelRaw(593, 340), 0xFF00FF00u);
    EXPECT_EQ(s.GetPixelRaw(594, 331), 0u);
    const Rect& changed = f.region.bounds();
    EXPECT_EQ(changed.left, 584);
    EXPECT_EQ(changed.top, 180);
    EXPECT_EQ(changed.right, 800);
    EXPECT_EQ(changed.bottom, 471);

    f.stage->setEffect("fadeout", "", -1, -1, -1);
    f.pass(10);
    EXPECT_EQ(crossing->volume(), 10);
    for (int i = 0; i < 4; ++i)
        f.pass(10);
    EXPECT_EQ(crossing->litLamp(), 0);
    EXPECT_EQ(s.GetPixelRaw(584, 331), 0u);
    EXPECT_EQ(s.GetPixelRaw(620, 180), 0xFFFF0000u);
    for (int i = 0; i < 100; ++i)
        f.pass(10);
    EXPECT_EQ(crossing->volume(), 0);
    EXPECT_EQ(f.stage->effect(), crossing); // fading out does not end it
}

TEST(ScreenEffect, SnowWaitsForRoomInTheChangedRectangles) {
    for (const char* name : {"Snow", "Sakura"}) {
        SCOPED_TRACE(name);
        EffectFixture f;
        f.stage->setEffect(name, "", -1, -1, -1);
        auto* snow = dynamic_cast<SnowEffect*>(f.stage->effect());
        ASSERT_NE(snow, nullptr);
        f.pass(1);
        for (const int room : {49, 50}) {
            for (int i = 0; i < 10; ++i)
                f.timer.fire();
            f.region.Clear();
            for (int i = 0; i < DirtyRegion::kMaxRectangles - room; ++i)
                ASSERT_TRUE(f.region.Add({i * 8, 0, i * 8 + 4, 4}));
            ASSERT_EQ(f.layers.FreeRectangles(), room);
            const std::vector<Flake> before = snow->flakes();
            f.stage->updateEffect();
            bool moved = false;
            for (std::size_t i = 0; i < before.size(); ++i)
                moved |= before[i].x != snow->flakes()[i].x || before[i].y != snow->flakes()[i].y;
            EXPECT_EQ(moved, room >= 50) << room;
        }
    }
}
