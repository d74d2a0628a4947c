#pragma once

#include "app/QuestionBox.h"
#include "core/Questions.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace quilla {

struct Engine;

// The window's message boxes: one QuestionBox open at a time, later ones
// waiting in turn. An answered box is taken off the screen, written to the
// trace ("box", its string id or name, yes/no/ok) and only then told to its
// asker, which may ask the next question at once.
//
// Without a window and a layer list to draw in (start-up before the display
// exists), the platform's own box answers instead, before ask() returns.
class QuestionBoxes final : public Questions {
public:
    explicit QuestionBoxes(Engine& engine) : engine_(engine) {}
    ~QuestionBoxes() override;

    void ask(StringId id, platform::MessageBoxStyle style, Then then = {}) override;
    void askText(const std::string& title, const std::string& text, platform::MessageBoxStyle style,
                 const std::string& traceName, Then then = {}) override;

    bool open() const { return current_ != nullptr; }
    // Gives the open box an event. True when it took it.
    bool handle(const platform::InputEvent& event);
    // Answers the open box as a scripted player would (the runner's answer
    // verb). False when no box is open.
    bool answer(platform::MessageBoxAnswer answer);
    // Forgets every box without telling the askers (the program ends).
    void dropAll();

    const QuestionBox* current() const { return current_.get(); }
    // How many boxes have been put on the screen: tells a box from the one
    // before it, which may have had the same address.
    std::uint64_t shownCount() const { return shown_; }
    // The string id or name of the open box, for the trace and tests.
    const std::string& currentName() const { return currentName_; }

private:
    struct Pending {
        std::string title;
        std::string text;
        platform::MessageBoxStyle style;
        std::string name;
        Then then;
    };

    void show(Pending pending);
    // The open box was answered: closes it, reports, opens the next.
    void finishCurrent();

    Engine& engine_;
    std::unique_ptr<QuestionBox> current_;
    std::string currentName_;
    Then currentThen_;
    std::deque<Pending> waiting_;
    std::uint64_t shown_ = 0;
};

} // namespace quilla
