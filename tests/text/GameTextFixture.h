#pragma once

// A game with its message window, played through the program's assembly of a
// play: the script harness of the script tests with a system archive holding
// the window's, the choices' and the notices' pictures, the layers, the
// shared fonts, the notice strip and a save directory.

#include "TextFixture.h"
#include "media/sound/SoundFixtures.h"
#include "script/ScriptHarness.h"

#include "app/GameWorld.h"
#include "save/SaveFile.h"
#include "script/ScriptPool.h"
#include "text/GameText.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quilla::test {

// The widths of the two notice pictures.
constexpr int kQuickSaveNoticeWidth = 300;
constexpr int kAutoSaveNoticeWidth = 600;

// The system pictures the window, the choices and the notices use, as
// entries of the system archive. The two notices differ in width so that the
// strip shows which one came.
inline std::vector<std::pair<std::string, std::string>>
gamePictures(const std::filesystem::path& scratch) {
    std::vector<std::pair<std::string, std::string>> out;
    auto add = [&](const std::string& name, int width, int height, std::uint32_t raw) {
        out.emplace_back(name, pngFile(*solid(width, height, raw), scratch));
    };
    add("msgPanel.png", 800, 200, 0x80404040);
    add("fullPanel.png", 800, 600, 0xC0000000);
    add("fullPanel2.png", 800, 600, 0xC0000010);
    add("BLACK800x75.png", 800, 75, 0xFF000000);
    add("TRANS800x75.png", 800, 75, 0x80000000);
    add("otherPanel.png", 800, 180, 0xFF102030);
    for (int i = 0; i <= 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "btn%02d.png", i);
        add(name, 60, 25, 0xFF000000u | static_cast<std::uint32_t>(i));
        std::snprintf(name, sizeof name, "btn%02ds.png", i);
        add(name, 60, 25, 0xFF000100u | static_cast<std::uint32_t>(i));
    }
    add("pauseAnime.png", 30, 10, 0xFF00FF00);
    add("pauseAnimeNextPage.png", 30, 10, 0xFFFF0000);
    add("gaiji.png", 88, 22, 0xFF000000);
    add("SelectBlur.png", 400, 40, 0xFF101010);
    add("SelectFocus.png", 400, 40, 0xFF202020);
    add("SelectActive.png", 400, 40, 0xFF303030);
    add("nmQuickSave.png", kQuickSaveNoticeWidth, 40, 0xFF0000FF);
    add("nmSystemSave.png", kAutoSaveNoticeWidth, 30, 0xFF00FF00);
    return out;
}

// A voice of three seconds, encoded once.
inline const std::string& voiceOgg() {
    static const std::string ogg = encodeOgg(makeTone(3 * 44100, 1, 44100, 1.2), 1, 44100);
    return ogg;
}

// Puts the engine parts of a game with a message window on `h`: the system
// archive of gamePictures() and a voice archive holding voiceOgg() as
// "or0001.ogg" (plus `more` entries), layers, fonts, notices and a save
// directory. Sound is added by the tests that play the voice.
inline void addTextParts(ScriptHarness& h, GameArchives::Entries more = {}) {
    more["voice"].emplace_back("or0001.ogg", voiceOgg());
    auto& sys = more["sys"];
    for (auto& entry : gamePictures(h.dir.path()))
        sys.push_back(std::move(entry));
    h.addArchives(more);
    h.addLayers();
    h.engine.fonts = &sharedFonts();
    h.addNotices();
    h.addSaveDirectory();
}

class GameTextFixture : public ::testing::Test {
  protected:
    ScriptHarness h;
    LayerList& layers = h.layers;

    void SetUp() override { addTextParts(h); }

    // Starts `text` (UTF-8, stored as Shift-JIS) in a runtime built by the
    // program's assembly of a play.
    GameRuntime& start(const std::string& text) { return h.start("t.sc", sj(text)); }

    GameText& text() {
        GameText* part = dynamic_cast<TextHost&>(h.runtime->hooks()).text();
        EXPECT_NE(part, nullptr);
        return *part;
    }
    MessageWindow& window() { return text().window(); }
    GameRuntime& runtime() { return *h.runtime; }
    RunState state() { return h.runtime->state(); }

    // The widths of the notices on the strip, oldest first: which notices
    // the game showed.
    std::vector<int> noticeWidths() const {
        std::vector<int> widths;
        for (std::size_t i = 0; i < h.notices->count(); ++i)
            widths.push_back(h.notices->layer(i)->mainSurface()->width());
        return widths;
    }
    // Whether save slot `slot` was written to the save directory, and the
    // name the trace gives its file.
    bool saved(int slot) const {
        return std::filesystem::exists(saveFilePath(h.engine.saveDirectory, slot));
    }
    std::string saveName(int slot) const {
        return saveFilePath(h.engine.saveDirectory, slot).filename().string();
    }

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
