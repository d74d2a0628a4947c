#pragma once

#include "platform/Platform.h"

#include <deque>
#include <set>
#include <vector>

namespace quilla::platform {

// The platform without a display: events come from the runner (or a test),
// message boxes answer from a queue, presentation keeps a copy of the picture
// and records the rectangles it was given. A second copy is never refused, so
// tests can run many at once.
class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform() = default;

    // --- what the runner and tests feed in ---
    void pushEvent(InputEvent event) { events_.push_back(std::move(event)); }
    // The answer to the next message box. The platform's own box (before the
    // window exists) takes its default button without one; the program's
    // drawn boxes stay open until answered.
    void pushAnswer(MessageBoxAnswer answer) { answers_.push_back(answer); }
    void setDesktop(const DesktopInfo& info) { desktop_ = info; }
    void setUsableDisplayModes(int count) { displayModes_ = count; }
    // What the single-instance check finds (another copy, say).
    void setInstanceCheck(InstanceCheck check) { instance_ = check; }
    // The window (with its drawing surface) cannot be made.
    void setWindowFails(bool fails) { windowFails_ = fails; }
    // Whether the window keeps a copy of what is presented (screen(), empty
    // without); a run that never reads it back (a fuzzer) saves the copying.
    // Set before the window is made.
    void setKeepsPicture(bool keeps) { keepsPicture_ = keeps; }

    // --- what they read back ---
    const std::vector<std::uint32_t>& screen() const { return screen_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    struct Presentation {
        std::vector<Rect> rects;
        bool full = false;
    };
    // The recent presentations (at least the last 2048), oldest first.
    const std::vector<Presentation>& presentations() const { return presentations_; }
    void clearPresentations() { presentations_.clear(); }
    struct ShownBox {
        std::string text;
        MessageBoxStyle style;
        MessageBoxAnswer answer;
    };
    const std::vector<ShownBox>& shownBoxes() const { return boxes_; }
    bool cursorVisible() const { return cursorVisible_; }
    Scaling scaling() const { return scaling_; }
    // The display mode asked for by the last switch to full screen (-1 the
    // desktop's own), or -2 before any.
    int fullScreenDisplayMode() const { return fullScreenDisplayMode_; }
    bool minimised() const { return minimised_; }
    bool textInput() const { return textInput_; }
    const std::vector<std::string>& openedUrls() const { return urls_; }
    // Addresses ending in `suffix` cannot be opened (no application on the
    // desktop takes them); the others are opened.
    void refuseUrlsEndingIn(std::string suffix) { refusedSuffix_ = std::move(suffix); }
    // The texts put on the clipboard (at least the last 1024), oldest first.
    const std::vector<std::string>& clipboardTexts() const { return clipboard_; }
    // How many times the program asked to rest until the next event or tick.
    int waits() const { return waits_; }
    // How many times the loop paused between passes that had work.
    int pauses() const { return pauses_; }

    // --- Platform ---
    InstanceCheck claimSingleInstance(const std::string& name) override { return instance_; }
    MessageBoxAnswer showMessageBox(const std::string& title, const std::string& text,
                                    MessageBoxStyle style) override;
    bool scriptedAnswer(MessageBoxAnswer& answer) override;
    bool openUrl(const std::string& url) override {
        if (!refusedSuffix_.empty() && url.size() >= refusedSuffix_.size() &&
            url.compare(url.size() - refusedSuffix_.size(), refusedSuffix_.size(), refusedSuffix_) == 0)
            return false;
        urls_.push_back(url);
        return true;
    }
    DesktopInfo desktop() override { return desktop_; }
    std::vector<std::pair<std::string, std::string>> videoDevices() override {
        return {{"headless screen", "headless"}};
    }
    std::vector<std::pair<std::string, std::string>> soundDevices() override {
        return {{"headless mixer", "headless"}};
    }
    void sleepMilliseconds(int) override { ++pauses_; }
    // Time is virtual: a wait ends at once. Counted, so tests can see when
    // the program would have rested.
    void waitForEvent(int) override { ++waits_; }

    [[nodiscard]] bool createWindow(const std::string& title, int width, int height) override;
    void destroyWindow() override { window_ = false; }
    bool hasWindow() const override { return window_; }
    [[nodiscard]] bool setScreenMode(ScreenMode mode, int displayMode) override;
    ScreenMode screenMode() const override { return mode_; }
    bool displayModeUsable(int displayMode) override { return displayMode >= -1 && displayMode < displayModes_; }
    void setScaling(Scaling scaling) override { scaling_ = scaling; }
    void minimiseWindow() override { minimised_ = true; }
    void restoreWindow() override { minimised_ = false; }
    void raiseWindow() override { minimised_ = false; }
    void present(const std::uint32_t* pixels, int width, int height, int pitch,
                 const std::vector<Rect>& rects, bool full) override;

    bool pollEvent(InputEvent& event) override;
    bool keyHeld(int key) override { return held_.count(key) != 0; }
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    bool cursorPosition(int& x, int& y) override {
        x = cursorX_;
        y = cursorY_;
        return true;
    }
    void warpCursor(int x, int y) override {
        cursorX_ = x;
        cursorY_ = y;
    }
    void setTextInput(bool on) override { textInput_ = on; }
    void setClipboardText(const std::string& text) override {
        // A long run keeps only the recent texts, as it does presentations.
        if (clipboard_.size() >= 2048) clipboard_.erase(clipboard_.begin(), clipboard_.begin() + 1024);
        clipboard_.push_back(text);
    }
    void setGamepadEnabled(bool on) override { gamepadEnabled_ = on; }
    // Whether a run's pad input is taken (the program turns it on or off
    // from the settings, as it does the real pads).
    bool gamepadEnabled() const { return gamepadEnabled_; }

private:
    std::deque<InputEvent> events_;
    std::deque<MessageBoxAnswer> answers_;
    std::vector<ShownBox> boxes_;
    std::vector<std::string> urls_;
    std::string refusedSuffix_;
    std::vector<std::string> clipboard_;
    DesktopInfo desktop_{1920, 1080, 1920, 1040, 3, 24};
    int displayModes_ = 4;
    InstanceCheck instance_ = InstanceCheck::First;
    bool windowFails_ = false;
    bool keepsPicture_ = true;
    bool window_ = false;
    bool minimised_ = false;
    bool cursorVisible_ = true;
    bool textInput_ = false;
    bool gamepadEnabled_ = false;
    ScreenMode mode_ = ScreenMode::Window;
    Scaling scaling_ = Scaling::Smooth;
    int fullScreenDisplayMode_ = -2;
    int cursorX_ = 0;
    int cursorY_ = 0;
    std::set<int> held_;
    int width_ = 0;
    int height_ = 0;
    int waits_ = 0;
    int pauses_ = 0;
    std::vector<std::uint32_t> screen_;
    std::vector<Presentation> presentations_;
};

} // namespace quilla::platform
