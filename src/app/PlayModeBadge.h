#pragma once

#include "app/PopupPainter.h"
#include "media/layer/Layer.h"
#include "util/Rect.h"

namespace quilla {

class DisplayDevice;
class GameRuntime;
class LayerList;

// What the badge says.
enum class PlayModeShown { None, Auto, Skip };

// A small label the engine draws in the top-left corner of the picture while
// the game plays by itself: "AUTO" during auto play, "SKIP" while skipping
// (skip mode, or Ctrl held). It lies over the game and its notices, under the
// save and configuration screens, the menus and the question boxes, and it is
// never part of a picture taken of the game (LeftOut; while a transition
// runs, the display draws it over each frame it shows instead). Without a
// layer list it keeps its state unseen.
class PlayModeBadge {
  public:
    static constexpr int kZ = 988000;
    static constexpr int kX = 6;
    static constexpr int kY = 2;
    static constexpr int kHeight = 20;

    PlayModeBadge(LayerList* layers, font::FontLibrary* fonts);
    ~PlayModeBadge();
    PlayModeBadge(const PlayModeBadge&) = delete;
    PlayModeBadge& operator=(const PlayModeBadge&) = delete;

    // What the badge says for a game: nothing while the setting
    // "showPlayMode" is off or an overlay holds the game.
    static PlayModeShown shownFor(const GameRuntime& runtime, bool overlayOpen);

    // Puts up (or takes down) the badge; drawn again only when it changes.
    void show(PlayModeShown what);
    PlayModeShown shown() const { return shown_; }
    // Where it is on the screen; empty while nothing is shown.
    Rect rect() const { return shown_ == PlayModeShown::None ? Rect{} : rect_; }

    // While one lives, the screen picture is composed without the badge (a
    // thumbnail or a screenshot is taken of it); the badge comes back when it
    // ends, at the next presentation. Either pointer may be null.
    class LeftOut {
      public:
        LeftOut(PlayModeBadge* badge, DisplayDevice* display);
        ~LeftOut();
        LeftOut(const LeftOut&) = delete;
        LeftOut& operator=(const LeftOut&) = delete;

      private:
        PlayModeBadge* badge_;
    };

  private:
    void draw(PlayModeShown what);
    void setOnScreen(bool on);

    LayerList* layers_;
    PopupPainter painter_;
    Layer layer_;
    Rect rect_;
    PlayModeShown shown_ = PlayModeShown::None;
};

} // namespace quilla
