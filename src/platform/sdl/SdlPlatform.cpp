#include "platform/sdl/SdlPlatform.h"

#include "platform/Letterbox.h"
#include "platform/SingleInstance.h"
#include "platform/sdl/SdlGamepad.h"
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace quilla::platform {

namespace {

class SdlPlatform final : public Platform {
  public:
    SdlPlatform() = default;
    ~SdlPlatform() override;

    InstanceCheck claimSingleInstance(const std::string& name) override {
        return instance_.claim(name);
    }
    MessageBoxAnswer showMessageBox(const std::string& title, const std::string& text,
                                    MessageBoxStyle style) override;
    bool scriptedAnswer(MessageBoxAnswer&) override { return false; }
    bool openUrl(const std::string& url) override;
    DesktopInfo desktop() override;
    std::vector<std::pair<std::string, std::string>> videoDevices() override;
    std::vector<std::pair<std::string, std::string>> soundDevices() override;
    void sleepMilliseconds(int ms) override {
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
    }

    [[nodiscard]] bool createWindow(const std::string& title, int width, int height) override;
    void destroyWindow() override;
    bool hasWindow() const override { return window_ != nullptr; }
    [[nodiscard]] bool setScreenMode(ScreenMode mode, int displayMode) override;
    ScreenMode screenMode() const override;
    bool displayModeUsable(int displayMode) override;
    void minimiseWindow() override {
        if (window_) SDL_MinimizeWindow(window_);
    }
    void restoreWindow() override {
        if (window_) SDL_RestoreWindow(window_);
    }
    void raiseWindow() override;

    void present(const std::uint32_t* pixels, int width, int height, int pitch,
                 const std::vector<Rect>& rects, bool full) override;

    bool pollEvent(InputEvent& event) override;
    bool keyHeld(int key) override;
    void setCursorVisible(bool visible) override {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
    bool cursorPosition(int& x, int& y) override;
    void warpCursor(int x, int y) override;
    void setTextInput(bool on) override {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    void setClipboardText(const std::string& text) override {
        (void)SDL_SetClipboardText(text.c_str());
    }
    void setGamepadEnabled(bool on) override { gamepad_.setEnabled(on); }

  private:
    int displayIndex() const;
    Letterbox windowBox() const;
    void toPicture(int windowX, int windowY, InputEvent& event) const;
    static void takeModifiers(Uint16 mod, InputEvent& event);
    bool translate(const SDL_Event& sdl, InputEvent& event);
    bool translateWindowEvent(const SDL_WindowEvent& sdl, InputEvent& event);
    // Shows the whole texture again in the current window size.
    void redraw();

    SingleInstance instance_;
    sdl::SdlGamepad gamepad_;
    // Events waiting behind one already returned (one SDL event can mean two
    // of ours).
    std::deque<InputEvent> pending_;
    // Minimised as last reported to the engine: some window managers bring a
    // window back without a restore event, only showing and exposing it.
    bool minimised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
};

SdlPlatform::~SdlPlatform() {
    destroyWindow();
    gamepad_.setEnabled(false);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// --- process ---

MessageBoxAnswer SdlPlatform::showMessageBox(const std::string& title, const std::string& text,
                                             MessageBoxStyle style) {
    // Only shown before the program can draw its own boxes; the desktop's box
    // may lack Japanese glyphs, so the terminal gets the text too.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    enum ButtonId { Ok, Yes, No };
    SDL_MessageBoxButtonData buttons[2] = {};
    int buttonCount = 0;
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    const bool question =
        style == MessageBoxStyle::YesNo || style == MessageBoxStyle::YesNoDefaultNo;
    if (question) {
        // SDL has no question icon; information is the nearest.
        flags |= SDL_MESSAGEBOX_INFORMATION;
        // Escape always answers No; Enter takes the style's default button.
        const bool noByDefault = style == MessageBoxStyle::YesNoDefaultNo;
        buttons[0] = {noByDefault ? 0u : Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT}, Yes,
                      "はい"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT |
                          (noByDefault ? Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT} : 0u),
                      No, "いいえ"};
        buttonCount = 2;
    } else {
        flags |= style == MessageBoxStyle::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                          SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      Ok, "OK"};
        buttonCount = 1;
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = window_;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = buttonCount;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // Nowhere to show it (the terminal has it): take the careful answer.
        return question ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
    }
    if (!question) return MessageBoxAnswer::Ok;
    // Closing the box without a button counts as No.
    return pressed == Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
}

bool SdlPlatform::openUrl(const std::string& url) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    return SDL_OpenURL(url.c_str()) == 0;
#else
    (void)url;
    return false;
#endif
}

int SdlPlatform::displayIndex() const {
    if (window_) {
        int index = SDL_GetWindowDisplayIndex(window_);
        if (index >= 0) return index;
    }
    return 0;
}

std::vector<std::pair<std::string, std::string>> SdlPlatform::videoDevices() {
    std::vector<std::pair<std::string, std::string>> out;
    const char* driver = SDL_GetCurrentVideoDriver();
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetDisplayName(i);
        out.emplace_back(name ? name : "display", driver ? driver : "");
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> SdlPlatform::soundDevices() {
    std::vector<std::pair<std::string, std::string>> out;
    const char* driver = SDL_GetCurrentAudioDriver();
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        out.emplace_back(name ? name : "audio device", driver ? driver : "");
    }
    return out;
}

DesktopInfo SdlPlatform::desktop() {
    DesktopInfo info;
    const int display = displayIndex();
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        info.screenWidth = mode.w;
        info.screenHeight = mode.h;
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        info.workAreaWidth = usable.w;
        info.workAreaHeight = usable.h;
    } else {
        info.workAreaWidth = info.screenWidth;
        info.workAreaHeight = info.screenHeight;
    }
    // The frame is known only once the window manager has decorated the
    // window, which happens some time after the window is shown: wait a
    // little for it (the events it brings stay queued). Without a window
    // manager it stays unknown and counts as none.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (window_) {
        for (int wait = 0; wait < 25; ++wait) {
            SDL_PumpEvents();
            if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top > 0)
                break;
            top = left = bottom = right = 0;
            SDL_Delay(20);
        }
        info.frameWidth = std::max(left, right);
        info.captionHeight = std::max(0, top - bottom);
    }
    return info;
}

// --- window ---

bool SdlPlatform::createWindow(const std::string& title, int width, int height) {
    if (window_ || width <= 0 || height <= 0) return false;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        destroyWindow();
        return false;
    }
    // Smooth when the window is larger or smaller than the picture; at the
    // picture's own size sampling is exact either way.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    pictureWidth_ = width;
    pictureHeight_ = height;
    // Text input starts switched on in SDL; the engine turns it on only for
    // its text entry.
    SDL_StopTextInput();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

void SdlPlatform::destroyWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    pending_.clear();
    minimised_ = false;
}

bool SdlPlatform::displayModeUsable(int displayMode) {
    if (displayMode == -1) return true;
    if (displayMode < 0 || displayMode >= SDL_GetNumDisplayModes(displayIndex())) return false;
    SDL_DisplayMode mode{};
    return SDL_GetDisplayMode(displayIndex(), displayMode, &mode) == 0 && mode.w > 0 && mode.h > 0;
}

bool SdlPlatform::setScreenMode(ScreenMode mode, int displayMode) {
    if (!window_) return false;
    if (mode == ScreenMode::Window) {
        if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            std::fprintf(stderr, "window mode: %s\n", SDL_GetError());
            return false;
        }
    } else if (displayMode == -1) {
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "full screen: %s\n", SDL_GetError());
            return false;
        }
    } else {
        SDL_DisplayMode wanted{};
        if (!displayModeUsable(displayMode) ||
            SDL_GetDisplayMode(displayIndex(), displayMode, &wanted) != 0)
            return false;
        // A real mode change: leave desktop full screen first, so that the
        // new mode is applied rather than the desktop's.
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
            SDL_WINDOW_FULLSCREEN_DESKTOP)
            SDL_SetWindowFullscreen(window_, 0);
        if (SDL_SetWindowDisplayMode(window_, &wanted) != 0 ||
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
            std::fprintf(stderr, "full screen mode %d: %s\n", displayMode, SDL_GetError());
            SDL_SetWindowFullscreen(window_, 0);
            return false;
        }
    }
    redraw();
    return true;
}

ScreenMode SdlPlatform::screenMode() const {
    if (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
        return ScreenMode::FullScreen;
    return ScreenMode::Window;
}

void SdlPlatform::raiseWindow() {
    if (!window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlPlatform::present(const std::uint32_t* pixels, int width, int height, int pitch,
                          const std::vector<Rect>& rects, bool full) {
    if (!texture_ || !pixels || width <= 0 || height <= 0 || pitch < width) return;
    if (width != pictureWidth_ || height != pictureHeight_) {
        SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture) return;
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_DestroyTexture(texture_);
        texture_ = texture;
        pictureWidth_ = width;
        pictureHeight_ = height;
        full = true;
    }
    const int pitchBytes = pitch * static_cast<int>(sizeof(std::uint32_t));
    bool changed = false;
    if (full) {
        changed = SDL_UpdateTexture(texture_, nullptr, pixels, pitchBytes) == 0;
    } else {
        const Rect picture{0, 0, width, height};
        for (const Rect& dirty : rects) {
            Rect r = dirty.intersect(picture);
            if (r.empty()) continue;
            SDL_Rect area{r.left, r.top, r.width(), r.height()};
            const std::uint32_t* first =
                pixels + static_cast<std::ptrdiff_t>(r.top) * pitch + r.left;
            if (SDL_UpdateTexture(texture_, &area, first, pitchBytes) == 0) changed = true;
        }
    }
    if (changed) redraw();
}

void SdlPlatform::redraw() {
    if (!renderer_ || !texture_) return;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
    Letterbox box(outW, outH, pictureWidth_, pictureHeight_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Every frame is drawn whole: the renderer's back buffer holds nothing
    // reliable after a present, while the texture keeps the full picture.
    SDL_RenderClear(renderer_);
    if (!box.empty()) {
        SDL_Rect target{box.x(), box.y(), box.width(), box.height()};
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

// --- input ---

Letterbox SdlPlatform::windowBox() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Letterbox(w, h, pictureWidth_, pictureHeight_);
}

void SdlPlatform::toPicture(int windowX, int windowY, InputEvent& event) const {
    windowBox().toPicture(windowX, windowY, event.x, event.y);
}

void SdlPlatform::takeModifiers(Uint16 mod, InputEvent& event) {
    event.alt = (mod & KMOD_ALT) != 0;
    event.ctrl = (mod & KMOD_CTRL) != 0;
    event.shift = (mod & KMOD_SHIFT) != 0;
}

bool SdlPlatform::pollEvent(InputEvent& event) {
    // Another copy asked to be shown instead of itself: bring the window
    // back and have it painted again.
    if (instance_.takeRaiseRequest() && window_) {
        SDL_RestoreWindow(window_);
        raiseWindow();
        event = InputEvent{};
        event.type = InputEvent::Type::Exposed;
        return true;
    }
    if (!pending_.empty()) {
        event = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl)) {
        event = InputEvent{};
        if (translate(sdl, event)) return true;
    }
    if (gamepad_.repeat(SDL_GetTicks(), pending_)) {
        event = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }
    return false;
}

bool SdlPlatform::translate(const SDL_Event& sdl, InputEvent& event) {
    using Type = InputEvent::Type;
    const Uint32 ourWindow = window_ ? SDL_GetWindowID(window_) : 0;
    if (sdl::SdlGamepad::handles(sdl)) {
        int x = 0, y = 0;
        (void)cursorPosition(x, y);
        if (!gamepad_.translate(sdl, x, y, pending_)) return false;
        event = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }
    switch (sdl.type) {
    case SDL_QUIT:
        event.type = Type::CloseRequested;
        return true;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The graphics device was lost and the texture's contents (or the
        // texture itself) with it: the next presentation makes a new texture
        // and sends the whole picture, which the engine does on Exposed.
        if (!renderer_) return false;
        pictureWidth_ = 0;
        pictureHeight_ = 0;
        event.type = Type::Exposed;
        return true;
    case SDL_WINDOWEVENT:
        return sdl.window.windowID == ourWindow && translateWindowEvent(sdl.window, event);
    case SDL_MOUSEMOTION:
        if (sdl.motion.windowID != ourWindow) return false;
        event.type = Type::MouseMove;
        toPicture(sdl.motion.x, sdl.motion.y, event);
        takeModifiers(static_cast<Uint16>(SDL_GetModState()), event);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (sdl.button.windowID != ourWindow) return false;
        switch (sdl.button.button) {
        case SDL_BUTTON_LEFT:
            event.button = MouseButton::Left;
            break;
        case SDL_BUTTON_RIGHT:
            event.button = MouseButton::Right;
            break;
        case SDL_BUTTON_MIDDLE:
            event.button = MouseButton::Middle;
            break;
        default:
            return false;
        }
        const bool down = sdl.type == SDL_MOUSEBUTTONDOWN;
        // Every second left press of a quick series is a double click, as
        // the platform of old reported it: press, release, double, release.
        if (down && event.button == MouseButton::Left && sdl.button.clicks >= 2 &&
            sdl.button.clicks % 2 == 0)
            event.type = Type::DoubleClick;
        else
            event.type = down ? Type::ButtonDown : Type::ButtonUp;
        toPicture(sdl.button.x, sdl.button.y, event);
        takeModifiers(static_cast<Uint16>(SDL_GetModState()), event);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (sdl.wheel.windowID != ourWindow || sdl.wheel.y == 0) return false;
        int notches = sdl.wheel.y;
        if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        event.type = Type::Wheel;
        event.wheelDelta = notches * 120;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        toPicture(x, y, event);
        takeModifiers(static_cast<Uint16>(SDL_GetModState()), event);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (sdl.key.windowID != ourWindow) return false;
        int key = sdl::virtualKeyOf(sdl.key.keysym.sym);
        if (key == 0) return false;
        event.type = sdl.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
        event.key = key;
        event.repeat = sdl.key.repeat != 0;
        takeModifiers(sdl.key.keysym.mod, event);
        return true;
    }
    case SDL_TEXTINPUT:
        if (sdl.text.windowID != ourWindow || sdl.text.text[0] == '\0') return false;
        event.type = Type::TextInput;
        event.text = sdl.text.text;
        return true;
    default:
        return false;
    }
}

bool SdlPlatform::translateWindowEvent(const SDL_WindowEvent& sdl, InputEvent& event) {
    using Type = InputEvent::Type;
    if (sdl.event == SDL_WINDOWEVENT_MINIMIZED) {
        minimised_ = true;
        event.type = Type::Minimised;
        return true;
    }
    // Any sign of the window being back counts as its restoring, reported
    // once and before the event that showed it.
    const bool back =
        sdl.event == SDL_WINDOWEVENT_RESTORED || sdl.event == SDL_WINDOWEVENT_SHOWN ||
        sdl.event == SDL_WINDOWEVENT_EXPOSED || sdl.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
        sdl.event == SDL_WINDOWEVENT_SIZE_CHANGED || sdl.event == SDL_WINDOWEVENT_MAXIMIZED;
    if (back && minimised_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) {
        minimised_ = false;
        redraw();
        event.type = Type::Restored;
        if (sdl.event != SDL_WINDOWEVENT_RESTORED && sdl.event != SDL_WINDOWEVENT_SHOWN) {
            InputEvent also;
            if (translateWindowEvent(sdl, also)) pending_.push_back(std::move(also));
        }
        return true;
    }
    switch (sdl.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        event.type = Type::Activated;
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        event.type = Type::Deactivated;
        return true;
    case SDL_WINDOWEVENT_RESTORED:
        redraw();
        event.type = Type::Restored;
        return true;
    case SDL_WINDOWEVENT_MOVED:
        event.type = Type::Moved;
        event.x = sdl.data1;
        event.y = sdl.data2;
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        // The texture still holds the whole picture, so the window is
        // painted at once; the engine hears of it to present again too.
        redraw();
        event.type = Type::Exposed;
        return true;
    case SDL_WINDOWEVENT_CLOSE:
        event.type = Type::CloseRequested;
        return true;
    default:
        return false;
    }
}

bool SdlPlatform::keyHeld(int key) {
    SDL_PumpEvents(); // so the key state is current; events stay queued
    if (gamepad_.holds(key)) return true;
    switch (key) {
    case vk::Shift:
        return (SDL_GetModState() & KMOD_SHIFT) != 0;
    case vk::Control:
        return (SDL_GetModState() & KMOD_CTRL) != 0;
    case vk::Menu:
        return (SDL_GetModState() & KMOD_ALT) != 0;
    case 1:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0; // left button
    case 2:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0; // right button
    case 4:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_MMASK) != 0; // middle button
    default:
        break;
    }
    SDL_Keycode sdlKey = sdl::sdlKeyOf(key);
    if (sdlKey == SDLK_UNKNOWN) return false;
    SDL_Scancode scancode = SDL_GetScancodeFromKey(sdlKey);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return scancode != SDL_SCANCODE_UNKNOWN && scancode < count && state[scancode] != 0;
}

bool SdlPlatform::cursorPosition(int& x, int& y) {
    if (!window_) return false;
    int wx = 0, wy = 0;
    if (SDL_GetMouseFocus() == window_) {
        SDL_GetMouseState(&wx, &wy);
    } else {
        // Outside the window: the desktop position relative to the window.
        int gx = 0, gy = 0, left = 0, top = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_, &left, &top);
        wx = gx - left;
        wy = gy - top;
    }
    windowBox().toPicture(wx, wy, x, y);
    return true;
}

void SdlPlatform::warpCursor(int x, int y) {
    if (!window_) return;
    int wx = 0, wy = 0;
    windowBox().toOutput(x, y, wx, wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

} // namespace

std::unique_ptr<Platform> createSdlPlatform() {
    // The engine handles losing the focus in full screen itself (it goes
    // back to window mode), and asks before closing: SDL must neither
    // minimise on its own nor quit when the window's close box is pressed.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlPlatform>();
}

} // namespace quilla::platform
