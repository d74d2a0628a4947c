/*
 * Plays the desktop from queues held in memory. Input events wait until pollEvent takes them, and
 * taking one also updates the held keys, pointer position or minimised flag that the other calls
 * report. Message boxes and scriptedAnswer draw on one shared queue of answers, so the order in
 * which they ask decides who gets which. createWindow must succeed before present has any effect,
 * as it sets the picture size that present insists on.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>

namespace quilla::platform {

MessageBoxAnswer HeadlessPlatform::showMessageBox(const std::string& title, const std::string& text,
                                                  MessageBoxStyle style) {
    MessageBoxAnswer answer;
    // An OK box uses up a queued answer too, although its result is OK regardless.
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    } else {
        // Nobody answered: the box's default button.
        switch (style) {
        case MessageBoxStyle::YesNo: answer = MessageBoxAnswer::Yes; break;
        case MessageBoxStyle::YesNoDefaultNo: answer = MessageBoxAnswer::No; break;
        default: answer = MessageBoxAnswer::Ok; break;
        }
    }
    // An OK box answers OK whatever was queued; a Yes/No box never answers OK.
    if (style == MessageBoxStyle::Error || style == MessageBoxStyle::Warning)
        answer = MessageBoxAnswer::Ok;
    else if (answer == MessageBoxAnswer::Ok)
        answer = MessageBoxAnswer::Yes;
    // Records the adjusted answer: OK queued for a YesNoDefaultNo box is stored and returned as
    // Yes, not No.
    boxes_.push_back({text, style, answer});
    return answer;
}

bool HeadlessPlatform::scriptedAnswer(MessageBoxAnswer& answer) {
    // With nothing queued, `answer` is left untouched.
    if (answers_.empty())
        return false;
    answer = answers_.front();
    answers_.pop_front();
    return true;
}

bool HeadlessPlatform::createWindow(const std::string&, int width, int height) {
    if (width <= 0 || height <= 0 || windowFails_)
        return false;
    window_ = true;
    width_ = width;
    height_ = height;
    if (keepsPicture_)
        screen_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    return true;
}

bool HeadlessPlatform::setScreenMode(ScreenMode mode, int displayMode) {
    // Tested before anything is stored, so a refused switch keeps the old mode. With 4 modes, -1
    // to 3 pass and 4 fails.
    if (mode == ScreenMode::FullScreen && !displayModeUsable(displayMode))
        return false;
    mode_ = mode;
    if (mode == ScreenMode::FullScreen)
        fullScreenDisplayMode_ = displayMode;
    return true;
}

void HeadlessPlatform::present(const std::uint32_t* pixels, int width, int height, int pitch,
                               const std::vector<Rect>& rects, bool full) {
    if (!window_ || !pixels || width != width_ || height != height_)
        return;
    // Only the recent presentations are kept: a long run (a soak, a monkey,
    // a fuzzer) presents every tick and would otherwise grow without end.
    constexpr std::size_t kKept = 4096;
    // Dropping half at once keeps the costly front erase rare: 4096 entries become 2048, then the
    // new one makes 2049.
    if (presentations_.size() >= kKept)
        presentations_.erase(presentations_.begin(),
                             presentations_.begin() + static_cast<std::ptrdiff_t>(kKept / 2));
    presentations_.push_back({rects, full});
    if (!keepsPicture_)
        return;
    // Source rows are `pitch` apart, kept rows `width` apart: with pitch 672 and width 640, row 2
    // goes from offset 1344 to 1280.
    auto copy = [&](const Rect& r) {
        Rect c = r.intersect({0, 0, width, height});
        for (int y = c.top; y < c.bottom; ++y)
            std::copy(pixels + static_cast<std::size_t>(y) * pitch + c.left,
                      pixels + static_cast<std::size_t>(y) * pitch + c.right,
                      screen_.begin() + static_cast<std::ptrdiff_t>(y) * width + c.left);
    };
    if (full)
        copy({0, 0, width, height});
    else
        for (const auto& r : rects)
            copy(r);
}

bool HeadlessPlatform::pollEvent(InputEvent& event) {
    if (events_.empty())
        return false;
    event = std::move(events_.front());
    events_.pop_front();
    // State changes here rather than on pushing, so keyHeld never runs ahead of the events the
    // program has taken.
    switch (event.type) {
    case InputEvent::Type::KeyDown: held_.insert(event.key); break;
    case InputEvent::Type::KeyUp: held_.erase(event.key); break;
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::ButtonDown:
    case InputEvent::Type::ButtonUp:
    case InputEvent::Type::DoubleClick:
        cursorX_ = event.x;
        cursorY_ = event.y;
        break;
    case InputEvent::Type::Minimised: minimised_ = true; break;
    case InputEvent::Type::Restored: minimised_ = false; break;
    default: break;
    }
    return true;
}

} // namespace quilla::platform
