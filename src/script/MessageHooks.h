#pragma once

#include "core/Scene.h" // ButtonState

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class WidgetGroup;

// Whether a message continues the page on screen or starts a new one.
enum class MessagePage { Same, New };
// One unit of text per reveal step, or everything up to the next page wait.
enum class RevealPace { Unit, All };

// The message window, the choices and the game's widgets as the interpreter
// and the game scene drive them. The text subsystem implements it; a game
// without it shows every text as complete at once and has no choices.
class MessageHooks {
  public:
    virtual ~MessageHooks() = default;

    // --- the message on screen ---
    // Puts up the speaker and hands the text to the window. `next` is the
    // number of the next message in the script (-1 when none follows).
    virtual void showMessage(int number, std::string_view speaker, std::string_view text,
                             MessagePage page, int next) = 0;
    // One reveal step with the notices on: true while text remains (or a
    // page wait stopped the run).
    virtual bool reveal(RevealPace pace) = 0;
    // The rest of the text at once without notices (the game skips).
    virtual void revealQuietly() = 0;
    // The whole text has been shown (the backlog records it here).
    virtual void messageComplete() = 0;
    // Both text colours back to white.
    virtual void resetColours() = 0;
    // Nobody speaks (lip-sync ends).
    virtual void speakerNone() = 0;
    // The page in a click wait was advanced: the wait mark goes.
    virtual void pageDone() = 0;
    virtual void animateWaitMark(std::uint32_t now) = 0;

    // --- the panel ---
    virtual bool hasPanel() const = 0;
    // A panel is set and the player hid it.
    virtual bool panelHidden() const = 0;
    virtual void showPanel() = 0;
    virtual void togglePanel() = 0;
    // Runs the panel cross-fade; true while it goes on.
    virtual bool panelFading() = 0;
    // Ends a panel change: the new style becomes current.
    virtual void commitPanel() = 0;

    // --- choices ---
    // None while the player has not chosen; then the label to continue at
    // (empty: go on after the choice command). The choices are removed.
    virtual std::optional<std::string> takeChoice() = 0;

    // --- input and settings ---
    // A pointer event offered to the game's widgets; true when one took it.
    virtual bool offerMouse(int x, int y, ButtonState state) = 0;
    virtual bool offerKeyDown(int key) = 0;
    virtual bool offerKeyUp(int key) = 0;
    // The text settings changed (face, shadow, play mode).
    virtual void settingsChanged() = 0;
    virtual WidgetGroup* widgets() = 0;
    // Where a click does `what` for automation: "advance" (a neutral point
    // of the text area) or "choice" (the choice whose label, UTF-8, is
    // `text`). False when there is no such place.
    virtual bool automationPoint(std::string_view what, std::string_view text, int& x, int& y) = 0;
};

} // namespace quilla
