// The extras played as a player reaches them: the title's "Memories", the
// selection tiles, a route's menu, the gallery and its full-screen view, the
// event replay and its way back, and the music room.
#include "game/GamePlay.h"
#include "game/RestCheck.h"

#include "app/TitleMenuScene.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "media/sound/SoundFixtures.h"
#include "menus/EventListScene.h"
#include "menus/ExtrasMenuScene.h"
#include "menus/ExtrasSelectScene.h"
#include "menus/GalleryPageScene.h"
#include "menus/GalleryViewScene.h"
#include "menus/MusicRoomScene.h"
#include "script/GameScene.h"
#include "script/VariableStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kTitleColour = 0x101010;
constexpr std::uint32_t kMemBackground = 0x202020;
constexpr std::uint32_t kTileColours[6] = {0xC00000, 0x00C000, 0x0000C0,
                                           0xC0C000, 0x00C0C0, 0xC000C0};
constexpr std::uint32_t kMenuColour = 0x303040;
constexpr std::uint32_t kSelectColour = 0x4080C0;
constexpr std::uint32_t kPageColour = 0x405030;
constexpr std::uint32_t kThumbColour = 0x20E020;
constexpr std::uint32_t kMusicBackground = 0x182838;
constexpr std::uint32_t kPanelColour = 0x102030;

// A picture of `w` x `h`, transparent but for `areas` filled with `argb`.
Surface sheet(int w, int h, std::initializer_list<std::pair<Rect, std::uint32_t>> areas) {
    Surface s = test::solid(w, h, 0);
    for (const auto& [r, argb] : areas)
        for (int y = r.top; y < r.bottom && y < h; ++y)
            for (int x = r.left; x < r.right && x < w; ++x)
                s.row32(y)[x] = argb;
    return s;
}

// Every pixel of the wide picture names its column.
Surface widePicture() {
    Surface s;
    EXPECT_TRUE(s.Create(1600, 600, 32));
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1600; ++x)
            s.row32(y)[x] = kOpaque | std::uint32_t(x);
    return s;
}

std::string tone(int frames) {
    return test::encodeOgg(test::makeTone(frames, 2, 44100), 2, 44100);
}

// A game whose start script unlocks the extras (and shows two pictures of
// Lirra's gallery) and ends, so the title menu comes up with "Memories"
// enabled. `extra` goes into the start script before the end.
GameFiles extrasGame(const std::string& extra = "") {
    GameFiles files;
    files.script("start.sc", ".setGlobal clearLirra = 1\n.stage * ev_lirra001.png 0 0\n"
                             ".stage * ev_lirra005a.png 0 0\n" +
                                 extra + ".end\n");
    for (std::string e : {"evE_007", "evE_008", "evD_005", "evD_006", "evA_001", "evMov"})
        files.script(e + ".sc", ".set exitFromEvent = " +
                                    std::string(e[2] == 'E'   ? "3"
                                                : e[2] == 'D' ? "2"
                                                              : "4") +
                                    "\n.set replayed = " + e + "\n.wait " +
                                    (e == "evD_005" ? "3000" : "100") + "\n.end\n");
    files.picture("sys", "topmenu.png", test::solid(800, 600, kOpaque | kTitleColour));
    for (const auto& b : TitleMenuScene::kButtons)
        files.picture("sys", std::string(b.picture),
                      test::solid(b.hitArea.width(), b.hitArea.height(), kOpaque | 0x808080));

    files.picture("sys", "memBackground.png", test::solid(800, 600, kOpaque | kMemBackground));
    Surface tiles = test::solid(800, 600, 0);
    for (std::size_t k = 0; k < 6; ++k) {
        const Rect r = ExtrasSelectScene::kTiles[k].area;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                tiles.row32(y)[x] = kOpaque | kTileColours[k];
    }
    files.picture("sys", "memButtons.png", std::move(tiles));
    for (std::string_view name : ExtrasMenuScene::kBackgrounds)
        files.picture("sys", std::string(name), test::solid(800, 600, kOpaque | kMenuColour));
    files.picture("sys", "exmSelect.png",
                  sheet(340, 228,
                        {{ExtrasMenuScene::kGalleryArea, kOpaque | kSelectColour},
                         {ExtrasMenuScene::kEventArea, kOpaque | kSelectColour}}));
    for (std::string_view name : GalleryPageScene::kBackgrounds)
        files.picture("sys", std::string(name), test::solid(800, 600, kOpaque | kPageColour));
    files.picture("sys", "cgvButtons.png",
                  sheet(800, 600,
                        {{GalleryPageScene::kBackArea, kOpaque | 0xFFFFFF},
                         {GalleryPageScene::kNextArea, kOpaque | 0xFFFFFF}}));
    // The seen group ev_lirra005 has no thumbnail: it shows a red box.
    files.picture("sys", "th_ev_lirra001.png", test::solid(108, 81, kOpaque | kThumbColour));
    files.picture("bg", "ev_lirra001.png", widePicture());
    files.picture("bg", "ev_lirra005a.png", test::solid(800, 600, kOpaque | 0x505050));
    // ev_lirra005b.png is missing: the view skips it.
    files.picture("bg", "BLACK.png", test::solid(800, 600, kOpaque));
    // evE_008.png is missing: a red box.
    for (std::string e : {"evE_007", "evD_005", "evD_006", "evA_001", "evMov"})
        files.picture("sys", e + ".png", test::solid(400, 50, kOpaque | 0x6060A0));

    files.picture("sys", "musicMode.png", test::solid(800, 600, kOpaque | kMusicBackground));
    files.picture("sys", "musicLevelMeter.png", test::solid(6, 75, kOpaque | 0x00FF00));
    files.picture("sys", "musicParts.png",
                  sheet(800, 240,
                        {{MusicRoomScene::kPanelArea, kOpaque | kPanelColour},
                         {MusicRoomScene::kMarkPiece, kOpaque | 0xFFFF00},
                         {{128, 88, 582, 128}, kOpaque | 0xE0E0E0},
                         {{369, 61, 576, 81}, kOpaque | 0xD0D0D0},
                         {{551, 142, 786, 232}, kOpaque | 0x3050A0}}));
    // Track 1 is short (it ends while the room is open); 2 and 25 are long.
    files.file("bgm", "BGM_01.ogg", tone(44100 / 2));
    files.file("bgm", "BGM_02.ogg", tone(44100 * 4));
    files.file("bgm", "BGM_25.ogg", tone(44100 * 4));
    files.file("bgm", "BGM_04.ogg", tone(44100 * 4)); // Lirra's gallery theme
    return files;
}

// Whether two screen colours agree within the rounding of a layer drawn at
// full opacity (each channel within 2).
bool sameColour(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > 2) return false;
    }
    return true;
}
#define EXPECT_COLOUR(pixel, colour)                                                               \
    EXPECT_TRUE(sameColour((pixel), (colour))) << std::hex << (pixel) << " is not " << (colour)

// The red channel of a screen pixel (the fading pictures here are grey).
int red(std::uint32_t pixel) {
    return int((pixel >> 16) & 0xFF);
}

// Replaces a picture of the system archive.
void replaceSystemPicture(GameFiles& files, const std::string& name, Surface picture) {
    std::erase_if(files.pictures["sys"], [&](const auto& p) { return p.first == name; });
    files.picture("sys", name, std::move(picture));
}

template <class S> S* current(GamePlay& play) {
    return dynamic_cast<S*>(play.program().scenes().current());
}

// How many times a scene of type `type` has taken the screen.
int sceneCount(const GamePlay& play, const std::string& type) {
    int n = 0;
    for (const std::string& line : play.lines("\tscene\t"))
        n += line == "scene\t" + type;
    return n;
}

// Runs until a scene of type `type` has taken the screen `count` times.
bool waitScene(GamePlay& play, const std::string& type, int count, std::uint32_t limit = 1500) {
    const std::uint32_t end = play.now() + limit;
    while (!play.ended() && play.now() < end && sceneCount(play, type) < count)
        play.runUntil(play.now() + 1);
    return sceneCount(play, type) >= count;
}

// How many trace lines read exactly `line` (without their tick).
int tracedLines(const GamePlay& play, const std::string& line) {
    int n = 0;
    for (const std::string& l : play.lines(line))
        n += l == line;
    return n;
}

// Plays from the start script to the extras' selection screen.
void reachExtras(GamePlay& play) {
    const int titles = sceneCount(play, "title"), extras = sceneCount(play, "extras");
    ASSERT_TRUE(waitScene(play, "title", std::max(titles, 1))) << play.trace();
    play.runUntil(play.now() + 80); // the title's fade-in
    play.act("click 600 200");      // "Memories"
    ASSERT_TRUE(waitScene(play, "extras", extras + 1)) << play.trace();
    play.runUntil(play.now() + 2);
}

// Clicks and waits for a new scene of type `type` to take the screen.
void clickTo(GamePlay& play, int x, int y, const std::string& type) {
    const int before = sceneCount(play, type);
    play.act("click " + std::to_string(x) + " " + std::to_string(y));
    ASSERT_TRUE(waitScene(play, type, before + 1))
        << "no " << type << " after the click at " << x << "," << y << "\n"
        << play.trace();
    play.runUntil(play.now() + 2);
}

// --- selection and route menus ---------------------------------------------------------

TEST(ExtrasPlay, MemoriesOpensTheTilesWhichLightOnlyInsideTheirRectangles) {
    GamePlay play(extrasGame());
    reachExtras(play);
    auto* extras = current<ExtrasSelectScene>(play);
    ASSERT_NE(extras, nullptr);
    // Every tile rises to its dim opacity once the scene is in.
    play.runUntil(play.now() + 30);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(extras->tileOpacity(k), 100) << k;

    struct Case {
        int x, y;
        int lit; // the tile lit, -1 for none
    };
    const Case cases[] = {{284, 28, 1},   {519, 262, 1}, {520, 150, -1}, {400, 263, -1},
                          {260, 100, -1}, {25, 28, 0},   {776, 536, 5},  {777, 400, -1}};
    for (const Case& c : cases) {
        play.act("move " + std::to_string(c.x) + " " + std::to_string(c.y));
        play.runUntil(play.now() + 1);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(extras->tileTarget(k), int(k) == c.lit ? 255 : 100)
                << c.x << "," << c.y << " tile " << k;
    }
    // Moving across tiles: the lit one steps 4 a tick towards 255, the
    // others back towards 100.
    play.act("move 400 150");
    play.runUntil(play.now() + 10);
    const int rising = extras->tileOpacity(1);
    EXPECT_GT(rising, 100);
    EXPECT_LT(rising, 255);
    play.act("move 150 150");
    play.runUntil(play.now() + 5);
    EXPECT_LT(extras->tileOpacity(1), rising);
    EXPECT_GE(extras->tileOpacity(1), rising - 24);
    play.runUntil(play.now() + 60);
    EXPECT_EQ(extras->tileOpacity(0), 255);
    EXPECT_EQ(extras->tileOpacity(1), 100);
    // The lit tile's colour over the background at full opacity.
    EXPECT_COLOUR(play.pixel(150, 150), kTileColours[0]);
}

// After New Game, Load or Memories the title's buttons go at once and its
// background fades to black while the music fades out; the next scene comes
// only once both are done.
TEST(ExtrasPlay, TheTitleFadesOutWithItsMusicBeforeTheChoiceTakesTheScreen) {
    struct Case {
        int x, y;
        const char* next;
    };
    for (const Case& c :
         {Case{600, 60, "game"}, Case{600, 100, "loadLauncher"}, Case{600, 200, "extras"}}) {
        SCOPED_TRACE(c.next);
        GameFiles files = extrasGame();
        replaceSystemPicture(files, "topmenu.png", test::solid(800, 600, kOpaque | 0xC0C0C0));
        files.file("bgm", "BGM_22.ogg", tone(44100 * 8));
        GamePlay play(files);
        ASSERT_TRUE(waitScene(play, "title", 1)) << play.trace();
        play.runUntil(play.now() + 80);
        const int before = sceneCount(play, c.next); // the start script's game
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        play.act("move " + at);
        play.runUntil(play.now() + 2);
        EXPECT_COLOUR(play.pixel(c.x, c.y), 0x808080u); // the button under the pointer
        play.act("click " + at);
        play.runUntil(play.now() + 2);
        const std::uint32_t clicked = play.now();
        int last = red(play.pixel(300, 400));
        EXPECT_LT(last, 0xC0) << "fading from the first tick";
        EXPECT_GT(last, 0xA0);
        // The button is gone: its place fades with the background.
        EXPECT_EQ(red(play.pixel(c.x, c.y)), last);
        for (std::uint32_t t = clicked + 1; t <= clicked + 70; ++t) {
            play.runUntil(t);
            const int now = red(play.pixel(300, 400));
            ASSERT_LE(now, last) << "tick " << t - clicked;
            if (t == clicked + 30) {
                EXPECT_GT(now, 0x20);
                EXPECT_LT(now, 0x80);
            }
            last = now;
        }
        EXPECT_EQ(play.pixel(300, 400), 0u);
        EXPECT_EQ(sceneCount(play, c.next), before) << "the music is still fading";
        ASSERT_TRUE(waitScene(play, c.next, before + 1)) << play.trace();
        const long faded = play.tickOf("\tsound\tfade\t0\tBGM_22.ogg");
        const long next = play.tickOf("\tscene\t" + std::string(c.next), before);
        ASSERT_GE(faded, 0) << play.trace();
        EXPECT_GE(next, faded + 190) << play.trace();
        EXPECT_LE(play.tickOf("\tsound\tend\t0\tBGM_22.ogg"), next);
    }
}

TEST(ExtrasPlay, TheBottomRightCornerLeadsBackToTheTitle) {
    GamePlay play(extrasGame());
    reachExtras(play);
    clickTo(play, 760, 580, "title");
    EXPECT_NE(current<TitleMenuScene>(play), nullptr);
    // The corner is x > 720 and y > 551: its edge does nothing.
    reachExtras(play);
    play.act("click 720 580\nclick 760 551");
    play.runUntil(play.now() + 200);
    EXPECT_NE(current<ExtrasSelectScene>(play), nullptr) << play.trace();
}

TEST(ExtrasPlay, AScreenWithoutItsPicturesIsInertAndTheWindowMenuLeavesIt) {
    GameFiles files = extrasGame();
    auto& sys = files.pictures["sys"];
    std::erase_if(sys, [](const auto& p) { return p.first == "memButtons.png"; });
    GamePlay play(files);
    reachExtras(play);
    auto* extras = current<ExtrasSelectScene>(play);
    ASSERT_NE(extras, nullptr);
    EXPECT_TRUE(extras->inert());
    // Nothing is drawn and nothing reacts, the corner included.
    EXPECT_COLOUR(play.pixel(400, 300), 0);
    play.act("click 150 150\nclick 760 580");
    play.runUntil(play.now() + 200);
    EXPECT_EQ(current<ExtrasSelectScene>(play), extras);
    EXPECT_FALSE(play.ended());
    // The window's return to the title still works.
    play.act("answer yes\nkey Ctrl+Shift+Alt+M");
    ASSERT_TRUE(waitScene(play, "title", 2)) << play.trace();
}

TEST(ExtrasPlay, TilesOpenTheRouteMenusAndTheMusicRoomAndTheirExitsComeBack) {
    GamePlay play(extrasGame());
    reachExtras(play);
    struct Case {
        int x, y;
        int route; // -1: the music room
    };
    for (const Case c : {Case{600, 100, 3}, Case{100, 400, 4}, Case{400, 100, 0}, Case{400, 400, 1},
                         Case{600, 400, 2}, Case{100, 100, -1}}) {
        if (c.route < 0) {
            clickTo(play, c.x, c.y, "musicRoom");
        } else {
            clickTo(play, c.x, c.y, "extrasMenu");
            auto* menu = current<ExtrasMenuScene>(play);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->route(), c.route);
            // The menu's buttons are drawn over its background.
            EXPECT_COLOUR(play.pixel(170, 100), kSelectColour);
            EXPECT_COLOUR(play.pixel(500, 100), kMenuColour);
        }
        clickTo(play, 760, 577, "extras");
    }
}

// --- gallery -----------------------------------------------------------------------------

GamePlay* openGallery(GamePlay& play) {
    reachExtras(play);
    clickTo(play, 600, 100, "extrasMenu"); // Lirra's route
    clickTo(play, 170, 100, "gallery");
    return &play;
}

TEST(ExtrasPlay, GalleryPagesShowSeenThumbnailsAndKeepUnseenOnesDark) {
    GamePlay play(extrasGame());
    openGallery(play);
    auto* page = current<GalleryPageScene>(play);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->route(), 3);
    EXPECT_EQ(page->pageCount(), 2);
    // The route's theme music started with the page.
    EXPECT_GE(play.tickOf("BGM_04.ogg"), 0);
    play.runUntil(play.now() + 5);
    auto thumbs = page->thumbs();
    ASSERT_EQ(thumbs.size(), 12u);
    EXPECT_EQ(thumbs[0].name, "ev_lirra001.png");
    EXPECT_TRUE(thumbs[0].seen);
    EXPECT_TRUE(thumbs[4].seen); // ev_lirra005a: seen, without a thumbnail picture
    EXPECT_FALSE(thumbs[1].seen);
    EXPECT_FALSE(page->backShown());
    EXPECT_TRUE(page->nextShown());

    // Hovering: a seen thumbnail brightens to 255, an unseen one stays at 100.
    play.act("move 90 100");
    play.runUntil(play.now() + 70);
    EXPECT_EQ(page->thumbs()[0].opacity, 255);
    EXPECT_COLOUR(play.pixel(90, 100), kThumbColour);
    // A seen group without its thumbnail picture is an opaque red box.
    play.act("move 240 220");
    play.runUntil(play.now() + 70);
    EXPECT_EQ(page->thumbs()[4].opacity, 255);
    EXPECT_COLOUR(play.pixel(240, 220), 0xFF0000u);
    // An unseen one is black at 100 over the page, and stays so under the
    // pointer; a click on it opens nothing.
    const std::uint32_t dark = play.pixel(240, 100);
    EXPECT_NE(dark, kPageColour);
    EXPECT_NE(dark, 0u);
    play.act("move 240 100");
    play.runUntil(play.now() + 70);
    EXPECT_EQ(page->thumbs()[1].opacity, 100);
    EXPECT_COLOUR(play.pixel(240, 100), dark);
    play.act("click 240 100");
    play.runUntil(play.now() + 100);
    EXPECT_EQ(current<GalleryPageScene>(play), page);

    // Next: the second page holds the last two groups; slots 2 to 11 show
    // the page's background.
    play.act("click 650 570");
    play.runUntil(play.now() + 5);
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(page->thumbs().size(), 2u);
    EXPECT_EQ(page->thumbs()[0].name, "ev_lirra013.png");
    EXPECT_TRUE(page->backShown());
    EXPECT_FALSE(page->nextShown());
    play.runUntil(play.now() + 70);
    EXPECT_COLOUR(play.pixel(GalleryPageScene::slotX(2) + 50, GalleryPageScene::slotY(2) + 40),
                  kPageColour);
    EXPECT_COLOUR(play.pixel(650, 570), kPageColour); // Next is gone
    // Next on the last page does nothing; Back returns to page 0.
    play.act("click 650 570");
    play.runUntil(play.now() + 5);
    EXPECT_EQ(page->page(), 1);
    play.act("click 520 570");
    play.runUntil(play.now() + 5);
    EXPECT_EQ(page->page(), 0);
    EXPECT_EQ(page->thumbs().size(), 12u);

    // Exit: the music fades out and the route's menu comes back.
    clickTo(play, 760, 577, "extrasMenu");
    EXPECT_EQ(current<ExtrasMenuScene>(play)->route(), 3);
}

TEST(ExtrasPlay, AGalleryPageBeyondTheLastIsClamped) {
    GamePlay play(extrasGame());
    reachExtras(play);
    GalleryPageScene beyond(play.program().engine(), 3, 99);
    EXPECT_EQ(beyond.page(), 1);
    GalleryPageScene below(play.program().engine(), 3, -4);
    EXPECT_EQ(below.page(), 0);
}

TEST(ExtrasPlay, TheViewCrossFadesScrollsClampedAndReturnsToItsPage) {
    GamePlay play(extrasGame());
    openGallery(play);
    play.runUntil(play.now() + 5);
    clickTo(play, 90, 100, "galleryView");
    auto* view = current<GalleryViewScene>(play);
    ASSERT_NE(view, nullptr);
    play.runUntil(play.now() + 2);
    EXPECT_EQ(view->shownName(), "ev_lirra001.png");
    EXPECT_TRUE(view->fading());
    // A click during the cross-fade only finishes it.
    play.act("click 400 300");
    play.runUntil(play.now() + 2);
    EXPECT_FALSE(view->fading());
    EXPECT_EQ(view->shownName(), "ev_lirra001.png");
    EXPECT_COLOUR(play.pixel(10, 10), 10u);

    // The wide picture scrolls sideways with the wheel, 50 a notch, and
    // stops at its right edge (x = 800).
    play.act("wheel -120");
    play.runUntil(play.now() + 3);
    EXPECT_EQ(view->scrollX(), 50);
    EXPECT_COLOUR(play.pixel(10, 10), 60u);
    for (int i = 0; i < 20; ++i)
        play.act("wheel -120");
    play.runUntil(play.now() + 3);
    EXPECT_EQ(view->scrollX(), 800);
    EXPECT_EQ(view->scrollY(), 0);
    EXPECT_COLOUR(play.pixel(799, 300), 1599u);
    play.act("key Left");
    play.runUntil(play.now() + 3);
    EXPECT_EQ(view->scrollX(), 600);
    play.act("key Down");
    play.runUntil(play.now() + 3);
    EXPECT_EQ(view->scrollY(), 0); // the picture is no taller than the screen
    EXPECT_EQ(current<GalleryViewScene>(play), view);

    // The group has one picture: the next click fades to black, and the page
    // comes back.
    play.act("key Enter");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(view->shownName(), "BLACK.png");
    ASSERT_TRUE(waitScene(play, "gallery", 2)) << play.trace();
    EXPECT_EQ(current<GalleryPageScene>(play)->page(), 0);
    // Coming back from the view leaves the music alone.
    EXPECT_EQ(play.lines("\tsound\tstart\t").size(), 1u) << play.trace();
}

// The view takes the screen only at its first update: until then the page
// fades out as every extras screen does, to black.
TEST(ExtrasPlay, OpeningAPictureLetsThePageFadeOutFirst) {
    GamePlay play(extrasGame());
    openGallery(play);
    play.runUntil(play.now() + 5);
    EXPECT_COLOUR(play.pixel(700, 300), kPageColour);
    play.act("click 90 100");
    play.runUntil(play.now() + 2);
    const std::uint32_t clicked = play.now();
    EXPECT_GT(red(play.pixel(700, 300)), 0x38) << "still the page, not black";
    play.runUntil(clicked + 32);
    EXPECT_GT(red(play.pixel(700, 300)), 0x10);
    EXPECT_LT(red(play.pixel(700, 300)), 0x30);
    EXPECT_EQ(sceneCount(play, "galleryView"), 0);
    play.runUntil(clicked + 60);
    EXPECT_LT(red(play.pixel(700, 300)), 0x08);
    ASSERT_TRUE(waitScene(play, "galleryView", 1)) << play.trace();
    EXPECT_GE(play.tickOf("\tscene\tgalleryView"), clicked + 62);
}

TEST(ExtrasPlay, TheViewSkipsAMissingVariant) {
    GamePlay play(extrasGame());
    openGallery(play);
    play.runUntil(play.now() + 5);
    clickTo(play, 240, 220, "galleryView");
    auto* view = current<GalleryViewScene>(play);
    ASSERT_NE(view, nullptr);
    play.runUntil(play.now() + 2);
    EXPECT_EQ(view->shownName(), "ev_lirra005a.png");
    play.runUntil(play.now() + 200);
    EXPECT_FALSE(view->fading());
    EXPECT_COLOUR(play.pixel(400, 300), 0x505050u);
    // ev_lirra005b.png is missing: the next click goes to the end.
    play.act("click 400 300");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(view->shownName(), "BLACK.png");
}

// --- event replay -------------------------------------------------------------------------

TEST(ExtrasPlay, EventListsShowUnlockedEntriesInTheirSlots) {
    struct Case {
        const char* unlock; // start-script lines
        int tile_x, tile_y;
        int route;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"", 600, 100, 3, {}},
        {".setGlobal E_008 = 1\n", 600, 100, 3, {1}},
        {".setGlobal D_006 = 1\n", 600, 400, 2, {1, 2}},
        {".setGlobal A_001 = 1\n", 100, 400, 4, {0, 1}}, // clearLirra is set by every game here
    };
    for (const Case& c : cases) {
        GamePlay play(extrasGame(c.unlock));
        reachExtras(play);
        clickTo(play, c.tile_x, c.tile_y, "extrasMenu");
        clickTo(play, 170, 190, "eventList");
        play.runUntil(play.now() + 70);
        auto* list = current<EventListScene>(play);
        ASSERT_NE(list, nullptr) << c.unlock;
        EXPECT_EQ(list->route(), c.route);
        EXPECT_EQ(list->shownEntries(), c.shown) << c.unlock;
        if (c.route == 2) {
            EXPECT_EQ(play.program().engine().systemVariables->Get("D_005"), "1");
        }
        if (c.route == 3 && !c.shown.empty()) {
            // The missing title picture is a red box that lights and plays.
            const int x = EventListScene::slotX(1) + 200, y = EventListScene::slotY(1) + 25;
            play.act("move " + std::to_string(x) + " " + std::to_string(y));
            play.runUntil(play.now() + 70);
            EXPECT_EQ(list->entryOpacity(1), 255);
            EXPECT_COLOUR(play.pixel(x, y), 0xFF0000u);
            clickTo(play, x, y, "game");
            ASSERT_GE(play.runUntilTraced("replayed\tevE_008"), 0) << play.trace();
            // The replay's script ends: its route's list comes back.
            ASSERT_TRUE(waitScene(play, "eventList", 2, 2000)) << play.trace();
            EXPECT_EQ(current<EventListScene>(play)->route(), 3);
        }
        // A gap where an entry is locked: the background shows through.
        if (c.route == 3 && c.shown.empty()) {
            EXPECT_COLOUR(play.pixel(EventListScene::slotX(0) + 10, EventListScene::slotY(0) + 10),
                          kPageColour);
        }
    }
}

// A title picture of another size than 400 x 50 is drawn as it is, clipped
// to its slot; only a missing one is a red box.
TEST(ExtrasPlay, EventTitlesOfAnotherSizeAreDrawnClippedToTheirSlot) {
    GameFiles files = extrasGame(".setGlobal A_001 = 1\n");
    replaceSystemPicture(files, "evA_001.png", test::solid(300, 30, kOpaque | 0x60C060));
    replaceSystemPicture(files, "evMov.png", test::solid(500, 80, kOpaque | 0xC06060));
    GamePlay play(files);
    reachExtras(play);
    clickTo(play, 100, 400, "extrasMenu");
    clickTo(play, 170, 190, "eventList");
    auto* list = current<EventListScene>(play);
    ASSERT_NE(list, nullptr);
    struct Case {
        int entry;
        int dx, dy;        // a point of the slot
        std::uint32_t rgb; // what shows there at full opacity
    };
    const Case cases[] = {
        {0, 10, 10, 0x60C060},    {0, 299, 29, 0x60C060},    {0, 300, 10, kPageColour},
        {0, 10, 30, kPageColour}, {0, 399, 49, kPageColour}, {1, 10, 10, 0xC06060},
        {1, 399, 49, 0xC06060},   {1, 400, 10, kPageColour}, {1, 10, 50, kPageColour},
    };
    for (const Case& c : cases) {
        const int x = EventListScene::slotX(c.entry) + c.dx,
                  y = EventListScene::slotY(c.entry) + c.dy;
        // The pointer inside the entry lights it (its hit area stays 400 x 50).
        play.act("move " + std::to_string(EventListScene::slotX(c.entry) + 1) + " " +
                 std::to_string(EventListScene::slotY(c.entry) + 1));
        play.runUntil(play.now() + 70);
        ASSERT_EQ(list->entryOpacity(c.entry), 255);
        EXPECT_COLOUR(play.pixel(x, y), c.rgb)
            << "entry " << c.entry << " at " << c.dx << "," << c.dy;
    }
}

TEST(ExtrasPlay, ReturnToTitleDuringAReplayGoesBackToTheRoutesList) {
    GamePlay play(extrasGame(".setGlobal D_005 = 1\n"));
    reachExtras(play);
    clickTo(play, 600, 400, "extrasMenu");
    clickTo(play, 170, 190, "eventList");
    play.runUntil(play.now() + 70);
    clickTo(play, EventListScene::slotX(1) + 100, EventListScene::slotY(1) + 20, "game");
    ASSERT_GE(play.runUntilTraced("replayed\tevD_005"), 0) << play.trace();
    // The window's return to the title, confirmed, while the replay waits.
    play.act("answer yes\nkey Ctrl+Shift+Alt+M");
    ASSERT_TRUE(waitScene(play, "eventList", 2)) << play.trace();
    EXPECT_FALSE(play.ended());
    EXPECT_EQ(current<EventListScene>(play)->route(), 2);
    // Well before the replay's own wait would have ended it.
    EXPECT_LT(play.tickOf("\tscene\teventList", 1), play.tickOf("replayed\tevD_005") + 250);
}

// --- music room ---------------------------------------------------------------------------

TEST(ExtrasPlay, MusicRoomPlaysWrapsStopsAndFollowsAnEndedTrack) {
    GamePlay play(extrasGame());
    reachExtras(play);
    clickTo(play, 100, 100, "musicRoom");
    auto* room = current<MusicRoomScene>(play);
    ASSERT_NE(room, nullptr);
    play.runUntil(play.now() + 5);
    // Stopped: the panel and the meter are transparent.
    EXPECT_COLOUR(play.pixel(700, 120), kMusicBackground);
    EXPECT_COLOUR(play.pixel(500, 300), kMusicBackground);

    // Row 25 (the last track) by a click, played with the Play button.
    play.act("click 200 535");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(room->selected(), 24);
    play.act("click 634 200");
    play.runUntil(play.now() + 60);
    EXPECT_EQ(room->playingTrack(), 24);
    EXPECT_EQ(tracedLines(play, "musicRoom\tplay\t25"), 1) << play.trace();
    EXPECT_COLOUR(play.pixel(590, 125), kPanelColour); // the panel is drawn
    EXPECT_EQ(room->markedTrack(), 24);
    // The meter shows: its area is tinted and bars rise from the bottom.
    EXPECT_NE(play.pixel(500, 260), kMusicBackground);

    // Next on track 25 plays track 1, and the selection follows.
    play.act("click 704 205");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(room->playingTrack(), 0);
    EXPECT_EQ(room->selected(), 0);
    // Prev on track 1 plays track 25.
    play.act("click 577 168");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(room->playingTrack(), 24);
    EXPECT_EQ(room->selected(), 24);
    EXPECT_EQ(tracedLines(play, "musicRoom\tplay\t1"), 1) << play.trace();
    EXPECT_EQ(tracedLines(play, "musicRoom\tplay\t25"), 2) << play.trace();

    // Stop: the panel and the meter become transparent again.
    play.act("click 760 184");
    play.runUntil(play.now() + 5);
    EXPECT_FALSE(room->playing());
    EXPECT_EQ(room->playingTrack(), -1);
    EXPECT_GE(play.tickOf("\tmusicRoom\tstop"), 0);
    EXPECT_COLOUR(play.pixel(700, 120), kMusicBackground);
    EXPECT_COLOUR(play.pixel(500, 300), kMusicBackground);

    // Track 1 is half a second long: when it ends track 2 follows with its
    // mark; the selection stays where the player put it.
    play.act("key Up"); // 24 -> 23
    play.runUntil(play.now() + 1);
    EXPECT_EQ(room->selected(), 23);
    play.act("click 200 55\nkey Enter");
    for (int i = 0; i < 600 && tracedLines(play, "musicRoom\tplay\t2") == 0; ++i)
        play.runUntil(play.now() + 1);
    ASSERT_EQ(tracedLines(play, "musicRoom\tplay\t2"), 1) << play.trace();
    EXPECT_EQ(tracedLines(play, "musicRoom\tended\t1"), 1) << play.trace();
    play.runUntil(play.now() + 3);
    EXPECT_EQ(room->playingTrack(), 1);
    EXPECT_EQ(room->markedTrack(), 1);
    EXPECT_EQ(room->selected(), 0);

    // y = 550 selects row 25, which is no track: playing it stops the music
    // and starts nothing.
    play.act("click 200 550\nkey Enter");
    play.runUntil(play.now() + 3);
    EXPECT_EQ(room->selected(), 25);
    EXPECT_FALSE(room->playing());
    play.runUntil(play.now() + 100);
    EXPECT_FALSE(room->playing());
    EXPECT_EQ(play.lines("\tmusicRoom\tplay\t").size(), 5u) << play.trace();
    // From that blank row, Down and Next lead to track 1 and Up to track 25.
    for (const auto& [input, row] :
         {std::pair{"key Down", 0}, std::pair{"click 704 205", 0}, std::pair{"key Up", 24}}) {
        play.act("click 200 550");
        play.runUntil(play.now() + 2);
        ASSERT_EQ(room->selected(), 25);
        play.act(input);
        play.runUntil(play.now() + 2);
        EXPECT_EQ(room->selected(), row) << input;
    }
    EXPECT_FALSE(room->playing());
    // A double click on a row plays it at once; Down from the last track
    // wraps to the first.
    play.act("dclick 200 535");
    play.runUntil(play.now() + 3);
    EXPECT_EQ(room->playingTrack(), 24);
    play.act("key Down");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(room->selected(), 0);
    EXPECT_EQ(room->playingTrack(), 24);

    clickTo(play, 760, 577, "extras");
}

// --- resting --------------------------------------------------------------------------

// A still extras screen lets the loop sleep until input; what fades or plays
// wakes it at its own pace, and the screen never changes inside a rest.
TEST(ExtrasPlay, StillScreensRestAndWhatMovesWakesTheLoopAtItsOwnPace) {
    GamePlay play(extrasGame());
    reachExtras(play);
    play.runUntil(play.now() + 70); // the tiles reach their dim opacity
    test::Rests rests = test::restAsTheLoopDoes(play, play.now() + 100);
    EXPECT_EQ(rests.longest, 20u) << "the selection at rest wakes only for the pointer check";
    EXPECT_EQ(rests.changes, 0);
    // A hovered tile brightens tick by tick, then the screen rests again.
    play.act("move 284 28");
    play.runUntil(play.now() + 1);
    EXPECT_EQ(play.program().restTicks(), 1u);
    rests = test::restAsTheLoopDoes(play, play.now() + 100);
    EXPECT_GE(rests.changes, 30) << "the tile stopped fading";
    EXPECT_EQ(rests.longest, 20u);

    clickTo(play, 600, 100, "extrasMenu");
    rests = test::restAsTheLoopDoes(play, play.now() + 60);
    EXPECT_EQ(rests.longest, 20u) << "the route's menu at rest";
    clickTo(play, 170, 100, "gallery");
    play.runUntil(play.now() + 100); // the page and its thumbnails fade in
    rests = test::restAsTheLoopDoes(play, play.now() + 100);
    EXPECT_EQ(rests.longest, 10u) << "the page rests between the theme music's reapings";
    EXPECT_EQ(rests.changes, 0);

    clickTo(play, 90, 100, "galleryView");
    play.act("click 400 300"); // finishes the cross-fade
    play.runUntil(play.now() + 3);
    rests = test::restAsTheLoopDoes(play, play.now() + 60);
    EXPECT_EQ(rests.longest, 10u) << "the full view at rest";
    EXPECT_EQ(rests.changes, 0);
    while (current<GalleryViewScene>(play) && play.now() < 20000) {
        play.act("click 400 300");
        play.runUntil(play.now() + 30);
    }
    ASSERT_TRUE(waitScene(play, "gallery", 2)) << play.trace();
    clickTo(play, 760, 577, "extrasMenu");
    clickTo(play, 760, 577, "extras");

    // The music room: still while stopped; the meter refreshes on its own
    // pace while a track plays.
    clickTo(play, 100, 100, "musicRoom");
    play.runUntil(play.now() + 5);
    rests = test::restAsTheLoopDoes(play, play.now() + 60);
    EXPECT_EQ(rests.longest, 20u) << "the stopped room";
    play.act("click 200 535\nclick 634 200"); // track 25, Play
    play.runUntil(play.now() + 40);
    rests = test::restAsTheLoopDoes(play, play.now() + 120);
    EXPECT_EQ(rests.longest, MusicRoomScene::kMeterRefreshTicks);
    EXPECT_GE(rests.changes, 20) << "the meter stopped moving";
}

// --- the game's own tables --------------------------------------------------------------

// Tables in the system archive take the place of the built-in ones; a bad row
// is reported once, at start, and the rest is used.
TEST(ExtrasPlay, TheGamesOwnTablesFillTheGalleryTheEventListAndTheMusicRoom) {
    GameFiles files = extrasGame(".setGlobal E_007 = 1\n.setGlobal E_008 = 1\n");
    files.file("sys", "gallery.txt",
               "# Lirra's two pictures, the later one first\n"
               "lirra ev_lirra005a.png ev_lirra005b.png\n"
               "lirra ev_lirra001.png\n"
               "nobody ev_x.png\n");
    files.file("sys", "events.txt", "3 evE_008.png E_008 evE_008.sc\n");
    files.file("sys", "music.txt", "BGM_25.ogg Finale\nBGM_02.ogg\n");
    GamePlay play(files);
    reachExtras(play);
    EXPECT_EQ(play.lines("\terror\tgallery.txt:4: unknown route").size(), 1u) << play.trace();

    clickTo(play, 600, 100, "extrasMenu");
    clickTo(play, 170, 100, "gallery");
    auto* page = current<GalleryPageScene>(play);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageCount(), 1);
    ASSERT_EQ(page->thumbs().size(), 2u);
    EXPECT_EQ(page->thumbs()[0].name, "ev_lirra005a.png");
    EXPECT_EQ(page->thumbs()[1].name, "ev_lirra001.png");
    EXPECT_FALSE(page->nextShown());
    clickTo(play, 760, 577, "extrasMenu");

    // Only the table's one event, in the first slot; its script plays.
    clickTo(play, 170, 190, "eventList");
    play.runUntil(play.now() + 70);
    auto* list = current<EventListScene>(play);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->shownEntries(), std::vector<int>{0});
    clickTo(play, EventListScene::slotX(0) + 100, EventListScene::slotY(0) + 20, "game");
    ASSERT_GE(play.runUntilTraced("replayed\tevE_008"), 0) << play.trace();
    ASSERT_TRUE(waitScene(play, "eventList", 2, 2000)) << play.trace();
    clickTo(play, 760, 577, "extrasMenu");
    clickTo(play, 760, 577, "extras");

    // Two tracks: the first row plays the table's first file, Down wraps
    // over two rows, and the rows below are blank.
    clickTo(play, 100, 100, "musicRoom");
    auto* room = current<MusicRoomScene>(play);
    ASSERT_NE(room, nullptr);
    play.act("key Enter");
    play.runUntil(play.now() + 2);
    EXPECT_GE(play.tickOf("BGM_25.ogg"), 0) << play.trace();
    EXPECT_EQ(room->playingTrack(), 0);
    play.act("key Down\nkey Down");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(room->selected(), 0);
    play.act("click 200 95\nkey Enter"); // row 2: no track
    play.runUntil(play.now() + 2);
    EXPECT_EQ(room->selected(), 2);
    EXPECT_FALSE(room->playing());
    play.act("key Up");
    play.runUntil(play.now() + 2);
    EXPECT_EQ(room->selected(), 1);
    EXPECT_EQ(play.lines("\terror\t").size(), 1u) << play.trace();
}

// --- Esc ----------------------------------------------------------------------------------

// Esc on each extras screen does what its own way back does; the pad's B
// sends Esc. In the full view it ends the group at once, as a click after its
// last picture does.
TEST(ExtrasPlay, EscLeavesEachExtrasScreenByItsOwnWayBack) {
    struct Step {
        int x, y;
        const char* type;
    };
    struct Case {
        std::vector<Step> path; // clicks from the selection screen
        const char* screen;
        const char* key;
        const char* back;
    };
    const Step menu{600, 100, "extrasMenu"};
    const Step gallery{170, 100, "gallery"};
    const Case cases[] = {
        {{}, "extras", "key Escape", "title"},
        {{menu}, "extrasMenu", "key Escape", "extras"},
        {{menu}, "extrasMenu", "pad b", "extras"},
        {{menu, gallery}, "gallery", "key Escape", "extrasMenu"},
        {{menu, {170, 190, "eventList"}}, "eventList", "key Escape", "extrasMenu"},
        {{{100, 100, "musicRoom"}}, "musicRoom", "key Escape", "extras"},
        {{menu, gallery, {240, 220, "galleryView"}}, "galleryView", "key Escape", "gallery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.key);
        GameFiles files = extrasGame();
        // A second picture in the group the view opens: Esc passes over it.
        files.picture("bg", "ev_lirra005b.png", test::solid(800, 600, kOpaque | 0x606060));
        GamePlay play(files);
        reachExtras(play);
        for (const Step& s : c.path) {
            clickTo(play, s.x, s.y, s.type);
            play.runUntil(play.now() + 70); // the thumbnails, entries and tiles come in
        }
        const int before = sceneCount(play, c.back);
        // A key no screen binds changes nothing.
        play.act("key Tab");
        play.runUntil(play.now() + 100);
        ASSERT_EQ(sceneCount(play, c.back), before);
        ASSERT_EQ(play.program().scenes().current()->typeName(), c.screen);
        auto* view = current<GalleryViewScene>(play);
        if (view) {
            EXPECT_EQ(view->shownName(), "ev_lirra005a.png");
        }
        play.act(c.key);
        play.runUntil(play.now() + 2);
        if (view) {
            EXPECT_EQ(view->shownName(), "BLACK.png");
        }
        ASSERT_TRUE(waitScene(play, c.back, before + 1)) << play.trace();
        if (std::string(c.screen) == "gallery") {
            // The page's Exit fades the route's theme out.
            EXPECT_GE(play.tickOf("\tsound\tfade\t"), 0) << play.trace();
        }
    }
}

} // namespace
