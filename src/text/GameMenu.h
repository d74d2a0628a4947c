#pragma once

#include "core/RestTicks.h"
#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "text/GameMenuItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quilla {

class GameClock;
class LayerList;
class SoundSystem;
class SystemParams;
class TextPictures;
class Trace;
class VariableStore;
class WavSound;

// What the game menu asks of the game that owns it.
class GameMenuHost {
  public:
    virtual ~GameMenuHost() = default;
    // The menu starts to open: auto play and skip stop, the finish request
    // is cleared.
    virtual void menuOpening() = 0;
    // The corner was touched while the menu may not open: the message being
    // revealed completes at once and auto play and skip stop.
    virtual void cornerTouched() = 0;
    // An item was clicked: the game's system command of that number (0 play,
    // 1 quick save, 2 configuration, 3 load, 4 save).
    virtual void perform(int command) = 0;
};

// The small menu that grows out of the bottom-right corner of the game
// screen while the game waits for the player: a background and five items
// (play, quick save, system, load, save) that brighten and grow under the
// pointer; a click performs the item's command and the menu shrinks back.
class GameMenu {
  public:
    enum class Phase { Open = 0, Opening = 1, Closing = 2, CloseRequested = 3, Closed = 4 };

    static constexpr int kZ = 967000;
    static constexpr int kCornerX = 794;
    static constexpr int kCornerY = 585;
    static constexpr int kItems = 5;
    // Growing and shrinking, in pixels a tick; the opacity while growing.
    static constexpr int kGrowStep = 10;
    static constexpr int kShrinkStep = 20;
    static constexpr int kGrowAlpha = 200;

    struct Services {
        LayerList* layers = nullptr;
        TextPictures* pictures = nullptr;
        SoundSystem* sound = nullptr;
        const SystemParams* settings = nullptr;
        GameClock* clock = nullptr;
        const VariableStore* gameVariables = nullptr;
        Trace* trace = nullptr;
    };

    GameMenu(const Services& services, GameMenuHost& host);
    ~GameMenu();
    GameMenu(const GameMenu&) = delete;
    GameMenu& operator=(const GameMenu&) = delete;

    // Loads the pictures and sounds and puts the hidden layers up. The menu
    // stays unbuilt (and ignores everything) without a layer list or
    // without its background.
    void build();
    bool built() const { return built_; }

    // Whether the menu may open. A menu that may not: closes at once with
    // `immediately`, else shrinks away when it is open or opening.
    void setAllowed(bool allowed, bool immediately);
    bool allowed() const { return allowed_; }
    // A pointer event (moves pass `pressed` false). True when it lay on an
    // item and went no further.
    bool pointer(int x, int y, bool pressed);
    // Once per frame: growing, shrinking, the items' fades.
    void update();
    void closeAtOnce();

    // The fixed screen areas: the corner that opens the menu, and the area
    // in which an open menu stays open.
    static bool inHotSpot(int x, int y) { return x >= 760 && x < 800 && y >= 560 && y < 600; }
    static bool inMenuArea(int x, int y) { return x >= 634 && x < 800 && y >= 425 && y < 600; }

    Phase phase() const { return phase_; }
    // Ticks until the menu moves on its own: never while closed, or while
    // open with every item at its opacity; the next tick otherwise.
    RestTicks restTicks() const;
    int width() const { return width_; }
    int height() const { return height_; }
    int backgroundAlpha() const { return alpha_; }
    const Layer& backgroundLayer() const { return backLayer_; }
    const GameMenuItem& item(int i) const { return *items_[static_cast<std::size_t>(i)]; }
    // The item shown as item 0 now (skip or auto variant).
    const GameMenuItem& firstItem() const { return *current0_; }
    const Surface& background(bool autoPlay) const { return autoPlay ? backAuto_ : back_; }

  private:
    void release();
    void setPhase(Phase phase);
    void playSound(WavSound* sound, std::string_view name);
    std::uint32_t stopwatch() const;
    GameMenuItem& itemAt(int i) { return *items_[static_cast<std::size_t>(i)]; }
    // Item 0 is one of two variants; the others are fixed.
    std::array<GameMenuItem*, kItems> items_{};

    Services services_;
    GameMenuHost& host_;
    bool built_ = false;
    bool allowed_ = false;
    Phase phase_ = Phase::Closed;
    Surface back_;
    Surface backAuto_;
    const Surface* currentBack_ = nullptr;
    Surface work_;
    Layer backLayer_;
    bool backLayerAdded_ = false;
    std::array<GameMenuItem, 6> allItems_; // skip, quick save, system, load, save, auto
    GameMenuItem* current0_ = &allItems_[0];
    std::unique_ptr<WavSound> cursor_;
    std::unique_ptr<WavSound> click_;
    int width_ = 0;
    int height_ = 0;
    int alpha_ = 0;
    bool lastButton_ = false;
    int pressedItem_ = 0;
    std::uint32_t lastTick_ = 0;
};

} // namespace quilla
