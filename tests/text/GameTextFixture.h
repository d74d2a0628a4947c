#pragma once

// A game with its text part and made pictures: the script harness of the
// script tests, a layer list, the shared fonts, and hooks that stand in for
// the saves and the voice.

#include "TextFixture.h"
#include "script/ScriptHarness.h"

#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "script/ScriptPool.h"
#include "text/GameText.h"
#include "text/TextCommands.h"

#include <memory>
#include <string>
#include <vector>

namespace quilla::test {

// The game's hooks: the text part, and saves, notices and a voice that the
// test controls.
struct TextWorld : GameHooks, TextHost {
    std::unique_ptr<GameText> part;
    bool voice = false;
    bool saveWorks = true;
    int autoSaves = 0;
    std::vector<int> quickSaves;
    std::vector<std::string> notices;

    GameText* text() override { return part.get(); }
    MessageHooks* messages() override { return part.get(); }
    bool voicePlaying() override { return voice; }
    void stopVoice() override { voice = false; }
    bool autoSave() override {
        ++autoSaves;
        return saveWorks;
    }
    bool quickSave(int number) override {
        quickSaves.push_back(number);
        return saveWorks;
    }
    void showNotice(std::string_view picture, std::uint32_t) override {
        notices.emplace_back(picture);
    }
};

// The system pictures the window, the choices and the notices use.
inline std::unique_ptr<MemoryTextPictures> gamePictures() {
    auto p = std::make_unique<MemoryTextPictures>();
    p->add("msgPanel.png", 800, 200, 0x80404040);
    p->add("fullPanel.png", 800, 600, 0xC0000000);
    p->add("fullPanel2.png", 800, 600, 0xC0000010);
    p->add("BLACK800x75.png", 800, 75, 0xFF000000);
    p->add("TRANS800x75.png", 800, 75, 0x80000000);
    p->add("otherPanel.png", 800, 180, 0xFF102030);
    for (int i = 0; i <= 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "btn%02d.png", i);
        p->add(name, 60, 25, 0xFF000000u | static_cast<std::uint32_t>(i));
        std::snprintf(name, sizeof name, "btn%02ds.png", i);
        p->add(name, 60, 25, 0xFF000100u | static_cast<std::uint32_t>(i));
    }
    p->add("pauseAnime.png", 30, 10, 0xFF00FF00);
    p->add("pauseAnimeNextPage.png", 30, 10, 0xFFFF0000);
    p->add("gaiji.png", 88, 22, 0xFF000000);
    p->add("SelectBlur.png", 400, 40, 0xFF101010);
    p->add("SelectFocus.png", 400, 40, 0xFF202020);
    p->add("SelectActive.png", 400, 40, 0xFF303030);
    return p;
}

class GameTextFixture : public ::testing::Test {
  protected:
    ScriptHarness h;
    DirtyRegion region;
    LayerList layers{&region};
    TextWorld* world = nullptr;
    MemoryTextPictures* pictures = nullptr;

    void SetUp() override {
        h.engine.layers = &layers;
        h.engine.fonts = &sharedFonts();
    }

    // Starts `text` (UTF-8, stored as Shift-JIS) with the text commands and
    // the text part in place.
    GameRuntime& start(const std::string& text) {
        h.scripts.add("t.sc", sj(text));
        CommandSet commands = CommandSet::standard();
        registerTextCommands(commands);
        h.runtime = std::make_unique<GameRuntime>(h.engine, h.scripts, std::move(commands));
        auto hooks = std::make_unique<TextWorld>();
        world = hooks.get();
        auto made = gamePictures();
        pictures = made.get();
        hooks->part = std::make_unique<GameText>(h.engine, *h.runtime, std::move(made));
        h.runtime->setHooks(std::move(hooks));
        EXPECT_TRUE(h.runtime->StartScript("t.sc"));
        return *h.runtime;
    }

    GameText& text() { return *world->part; }
    MessageWindow& window() { return text().window(); }
    GameRuntime& runtime() { return *h.runtime; }
    RunState state() { return h.runtime->state(); }

    // A left click where no widget is: press and release.
    void click() { runtime().Click(); }
    // A press and release at (x, y) through the widgets first, as the game
    // scene routes them.
    void clickAt(int x, int y) {
        if (!text().offerMouse(x, y, ButtonState::Pressed)) runtime().Click();
        (void)text().offerMouse(x, y, ButtonState::None);
    }
};

} // namespace quilla::test
