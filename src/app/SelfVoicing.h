#pragma once

#include "core/ReadAloud.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

class SceneManager;
class SystemParams;
class Trace;
class Widget;
class WindowHandler;
namespace platform {
class SpeechOutput;
}

// Reads the game aloud while the "selfVoicing" setting is on: each message
// as it starts (the speaker's name first, the text as the text output
// writes it: no markup, a ruby as its base), each message the backlog view
// comes to, the choices when they appear,
// whatever the pointer or the keyboard focus comes to (a button, a choice,
// a context-menu or game-menu item, a question's button) and each question's
// text. Something new to read cuts off what was being said, except that the
// choices and a question's first button wait for what comes before them; a
// message skipped past stops the speech and is not read.
//
// Without a synthesiser (no speech-dispatcher) one line goes to standard
// error, the setting stays as the player left it and the game plays on.
class SelfVoicing final : public ReadAloud {
  public:
    SelfVoicing(platform::SpeechOutput& speech, SystemParams& settings, Trace& trace);
    ~SelfVoicing() override;
    SelfVoicing(const SelfVoicing&) = delete;
    SelfVoicing& operator=(const SelfVoicing&) = delete;

    // At start-up: connects to the synthesiser when the setting is on.
    void start();
    // The V key: turns reading aloud on or off, stores the setting and says
    // which it is now.
    void toggle();
    // Once per pass, after the events: reads what the open question box,
    // the context menu or the current scene's widgets have come to focus on.
    void watch(WindowHandler& window, SceneManager& scenes);

    // --- ReadAloud ---
    void messageShown(std::string_view speaker, std::string_view text, MessagePace pace) override;
    void backlogShown(std::string_view speaker, std::string_view text) override;
    void choicesShown(const std::vector<std::string>& labels) override;
    void pointed(const void* owner, int index, std::string_view name) override;
    void pointedAway(const void* owner, int index) override;

  private:
    enum class Queue { Interrupt, After };
    struct Focus {
        const void* owner = nullptr;
        int index = -1;
        bool operator==(const Focus&) const = default;
    };

    bool active() const;
    bool connect();
    void tell(const std::string& line);
    void say(const std::string& utf8, Queue queue);
    void sayShiftJis(std::string_view sjis, Queue queue);
    void point(Focus focus, std::string_view name, Queue queue);
    // What a widget of the scene `scene` is called aloud (Shift-JIS); empty
    // for one without a name a player would know.
    std::string widgetName(std::string_view scene, const Widget& widget) const;

    platform::SpeechOutput& speech_;
    SystemParams& settings_;
    Trace& trace_;
    // Something was said since the last stop, so a new text cuts it off.
    bool speaking_ = false;
    // What was last read as pointed at, and what watch() last found.
    Focus current_;
    std::string currentName_;
    Focus watched_;
    std::string watchedName_;
    // The question boxes shown so far, when last looked: a new one is read.
    std::uint64_t boxesShown_ = 0;
    // The labels of the choices on the screen (Shift-JIS).
    std::vector<std::string> choices_;
    // The choices were just read, or reading was turned on and said so: the
    // focus of that moment is taken as read, so it does not cut them off.
    bool adoptFocus_ = false;
};

} // namespace quilla
