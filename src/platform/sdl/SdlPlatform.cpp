#include "platform/sdl/SdlPlatform.h"

#include "platform/DesktopHandler.h"
#include "platform/FramePacer.h"
#include "platform/FrameTimeLog.h"
#include "platform/Letterbox.h"
#include "platform/ShownPicture.h"
#include "platform/SingleInstance.h"
#include "platform/sdl/SdlGamepad.h"
#include "platform/sdl/SdlKeys.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebMainLoop.h"
#endif

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>

namespace quilla::platform {

namespace {

// The share of a browser frame (about 16 ms) the main loop's passes may take
// before the browser gets its turn to draw and take input.
constexpr Uint32 kFrameBudgetMs = 8;

// Whether the machine has a graphics device a GL driver could use. Without
// one, SDL's accelerated renderer is Mesa's CPU rasteriser: its code
// generator and driver take some 90 MB of resident memory and threads of
// their own, to do on the CPU what the software renderer does directly.
bool graphicsDevicePresent() {
#ifdef __linux__
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error)) return true;
    std::filesystem::directory_iterator devices("/dev/dri", error);
    return !error && devices != std::filesystem::directory_iterator();
#else
    return true;
#endif
}

// The renderer for the window's one streaming texture: accelerated where a
// graphics device is present (it scales for free and can wait for the
// display's refresh), otherwise SDL's software renderer drawing straight
// into the window's shared-memory image. A renderer named in
// SDL_RENDER_DRIVER is left to SDL.
SDL_Renderer* createRenderer(SDL_Window* window) {
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !graphicsDevicePresent()) {
        // The software renderer's window image would otherwise itself be a
        // texture of an accelerated renderer, which loads the GL driver after
        // all (an environment setting keeps its priority).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
            return renderer;
    }
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) return renderer;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The streaming texture the picture goes into. The picture is opaque, so a
// format without alpha, where the renderer offers one, and no blending: the
// software renderer then copies rows as they are instead of converting and
// blending every pixel of every frame (the bulk of a resting game's CPU).
// 0xAARRGGBB and 0x00RRGGBB words share their layout; the alpha byte is
// ignored.
SDL_Texture* createPictureTexture(SDL_Renderer* renderer, int width, int height) {
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) format = SDL_PIXELFORMAT_RGB888;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return texture;
}

class SdlPlatform final : public Platform {
  public:
    explicit SdlPlatform(FrameTimeLog* frameTimes) : frameTimes_(frameTimes) {}
    ~SdlPlatform() override;

    InstanceCheck claimSingleInstance(const std::string& name) override {
#ifdef __EMSCRIPTEN__
        // Every tab is a program of its own; there is nothing to raise.
        (void)name;
        return InstanceCheck::First;
#else
        return instance_.claim(name);
#endif
    }
    MessageBoxAnswer showMessageBox(const std::string& title, const std::string& text,
                                    MessageBoxStyle style) override;
    bool scriptedAnswer(MessageBoxAnswer&) override { return false; }
    bool openUrl(const std::string& url) override;
    DesktopInfo desktop() override;
    std::vector<std::pair<std::string, std::string>> videoDevices() override;
    std::vector<std::pair<std::string, std::string>> soundDevices() override;
    void sleepMilliseconds(int ms) override {
#ifdef __EMSCRIPTEN__
        // The page must not block: the next pass is due at once, within
        // this frame while it has time left.
        (void)ms;
        restUntil_ = SDL_GetTicks();
#else
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
#endif
    }
    void waitForEvent(int timeoutMs) override;

    // Whether the main loop's next pass is due: input is waiting or the last
    // pass's rest is over. Only the browser's frame loop asks; everywhere
    // else the passes block in their rests.
    bool passDue();
    // Shows a picture still held back when the browser's frame ends.
    void finishFrame();

    [[nodiscard]] bool createWindow(const std::string& title, int width, int height) override;
    void destroyWindow() override;
    bool hasWindow() const override { return window_ != nullptr; }
    [[nodiscard]] bool setScreenMode(ScreenMode mode, int displayMode) override;
    ScreenMode screenMode() const override;
    bool displayModeUsable(int displayMode) override;
    void setScaling(Scaling scaling) override;
    void minimiseWindow() override {
#ifdef __EMSCRIPTEN__
        // A page cannot be minimised: it answers as a window brought straight
        // back would, so that nothing (the silenced sound of a game hidden
        // to the tray) waits for a restore that cannot come.
        InputEvent restored;
        restored.type = InputEvent::Type::Restored;
        pending_.push_back(restored);
#else
        if (window_) SDL_MinimizeWindow(window_);
#endif
    }
    // A page cannot be brought back either: it never went.
    void restoreWindow() override {
#ifndef __EMSCRIPTEN__
        if (window_) SDL_RestoreWindow(window_);
#endif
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
    void applyScaling(SDL_Texture* texture) const;
    // Where the picture goes in the renderer's output, in output pixels.
    Letterbox outputBox() const;
    // Window points (the pointer's) to picture points and back, through
    // the output box; on high-density displays output pixels are finer
    // than window points.
    void windowToPicture(int windowX, int windowY, int& x, int& y) const;
    void pictureToWindow(int x, int y, int& windowX, int& windowY) const;
    void toPicture(int windowX, int windowY, InputEvent& event) const;
    static void takeModifiers(Uint16 mod, InputEvent& event);
    bool translate(const SDL_Event& sdl, InputEvent& event);
    bool translateWindowEvent(const SDL_WindowEvent& sdl, InputEvent& event);
    // Draws the texture into the window and shows it. With `changedOnly`,
    // only what was uploaded since the last picture is copied where the
    // window keeps its image between pictures.
    void redraw(bool changedOnly = false);
    // Learns whether the renderer waits for the display's blank, and the
    // display's refresh rate, for the pacer.
    void setUpPacing();
    // Shows the picture held back for the pacer once its turn has come.
    void showDueFrame();
    // Brings the window system's events into SDL's queue and its key state
    // up to date.
    void pump();
    // Whether the last pump was at most `ms` milliseconds ago.
    bool pumpFresh(Uint32 ms) const { return lastPump_ != 0 && SDL_GetTicks() - lastPump_ <= ms; }

    SingleInstance instance_;
    sdl::SdlGamepad gamepad_;
    // Events waiting behind one already returned (one SDL event can mean two
    // of ours).
    std::deque<InputEvent> pending_;
    // A drain of SDL's queue is under way (it was pumped at its start), and
    // when the last pump was, in SDL ticks (0: never).
    bool draining_ = false;
    Uint32 lastPump_ = 0;
    static constexpr Uint32 kFreshPumpMs = 20; // two ticks of the game clock
    static constexpr int kSleepOnlyMs = 20;
    // When the single-instance socket was last looked at, in SDL ticks.
    Uint32 lastRaiseLook_ = 0;
    static constexpr Uint32 kRaiseLookMs = 100;
    // Minimised as last reported to the engine: some window managers bring a
    // window back without a restore event, only showing and exposing it.
    bool minimised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    Scaling scaling_ = Scaling::Smooth;
    // Presentation: what the window was last sent, the pacing of pictures to
    // the display's refresh, and a picture waiting for its turn.
    ShownPicture shown_;
    FramePacer pacer_;
    bool framePending_ = false;
    // What the texture took since the last picture was drawn.
    Rect changed_;
    // SDL's software renderer draws into the window's own image, which keeps
    // what it was given between pictures.
    bool keepsImage_ = false;
    FrameTimeLog* frameTimes_ = nullptr;
    // In the browser: until when, in SDL ticks, the last pass asked to rest.
    Uint32 restUntil_ = 0;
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
#ifdef __EMSCRIPTEN__
    // A page opens web addresses in a new tab; the game's own files (the
    // help file) are inside the page's data, where no tab can reach them.
    if (url.rfind("file://", 0) == 0 || url.find("://") == std::string::npos) return false;
#endif
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (!desktopHasHandler(url)) return false;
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
#ifdef __EMSCRIPTEN__
    // A canvas has no frame, and the page must not wait.
    const bool framed = false;
#else
    const bool framed = window_ != nullptr;
#endif
    if (framed) {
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
    renderer_ = createRenderer(window_);
    SDL_RendererInfo info{};
    keepsImage_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                  (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (renderer_) texture_ = createPictureTexture(renderer_, width, height);
    if (!texture_) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        destroyWindow();
        return false;
    }
    applyScaling(texture_);
    pictureWidth_ = width;
    pictureHeight_ = height;
    setUpPacing();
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
    shown_.forget();
    framePending_ = false;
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
    // A real mode change may bring another refresh rate.
    setUpPacing();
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
        SDL_Texture* texture = createPictureTexture(renderer_, width, height);
        if (!texture) return;
        applyScaling(texture);
        SDL_DestroyTexture(texture_);
        texture_ = texture;
        pictureWidth_ = width;
        pictureHeight_ = height;
        shown_.forget();
        full = true;
    }
    // Only what differs from the picture already sent reaches the texture;
    // an area sent again unchanged shows nothing new and is not shown again.
    const int pitchBytes = pitch * static_cast<int>(sizeof(std::uint32_t));
    auto upload = [&](const Rect& area) {
        const Rect r = shown_.take(pixels, width, height, pitch, area);
        if (r.empty()) return;
        SDL_Rect sdlArea{r.left, r.top, r.width(), r.height()};
        const std::uint32_t* first = pixels + static_cast<std::ptrdiff_t>(r.top) * pitch + r.left;
        if (SDL_UpdateTexture(texture_, &sdlArea, first, pitchBytes) == 0) {
            framePending_ = true;
            changed_ = changed_.unite(r);
        }
    };
    if (full) {
        upload({0, 0, width, height});
    } else {
        for (const Rect& dirty : rects)
            upload(dirty);
    }
    showDueFrame();
}

void SdlPlatform::showDueFrame() {
    if (framePending_ && pacer_.due(FramePacer::Clock::now())) redraw(true);
}

void SdlPlatform::setUpPacing() {
    bool vsync = false;
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    int hz = 0;
    if (SDL_GetCurrentDisplayMode(displayIndex(), &mode) == 0) hz = mode.refresh_rate;
    pacer_.setRefresh(hz, vsync);
}

void SdlPlatform::waitForEvent(int timeoutMs) {
    int timeout = std::max(0, timeoutMs);
    // A held D-pad repeats on SDL's clock, which no event marks.
    if (const auto due = gamepad_.repeatDueMs()) {
        const auto left = static_cast<Sint32>(*due - SDL_GetTicks());
        timeout = std::min(timeout, std::max(0, static_cast<int>(left)));
    }
#ifdef __EMSCRIPTEN__
    // The page must not block: the rest is kept, and the frame loop runs no
    // pass until it is over or input comes. A picture is shown as it comes;
    // the browser shows it with its next frame.
    restUntil_ = SDL_GetTicks() + static_cast<Uint32>(timeout);
    if (framePending_) redraw(true);
    return;
#endif
    if (framePending_) {
        const auto wait = pacer_.untilDue(FramePacer::Clock::now());
        // Rounded up: waking before the picture's turn would only wait again.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        timeout = std::min(timeout, static_cast<int>(ms));
    }
    if (pending_.empty() && timeout > 0) {
        if (timeout <= kSleepOnlyMs) {
            // A rest of at most a tick or two: input that comes meanwhile
            // would only be acted on at the next pass anyway, and SDL's wait
            // asks the X server a dozen times a call, which made the resting
            // loop cost more than the rest saved.
            SDL_Delay(static_cast<Uint32>(timeout));
        } else {
            SDL_WaitEventTimeout(nullptr, timeout);
        }
    }
    showDueFrame();
}

// --- scaling ---

void SdlPlatform::setScaling(Scaling scaling) {
    scaling_ = scaling;
    if (texture_) {
        applyScaling(texture_);
        redraw();
    }
}

void SdlPlatform::applyScaling(SDL_Texture* texture) const {
    // Sharp scaling repeats whole pixels; smooth filters between them. At
    // the picture's own size both sample exactly.
    SDL_SetTextureScaleMode(texture, scaling_ == Scaling::Sharp ? SDL_ScaleModeNearest
                                                                : SDL_ScaleModeLinear);
}

Letterbox SdlPlatform::outputBox() const {
    int outW = 0, outH = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) outW = outH = 0;
    return Letterbox(outW, outH, pictureWidth_, pictureHeight_,
                     scaling_ == Scaling::Sharp ? Letterbox::Factor::Whole
                                                : Letterbox::Factor::Any);
}

void SdlPlatform::windowToPicture(int windowX, int windowY, int& x, int& y) const {
    int winW = 0, winH = 0, outW = 0, outH = 0;
    if (window_) SDL_GetWindowSize(window_, &winW, &winH);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (winW > 0 && winH > 0 && outW > 0 && outH > 0) {
        windowX = static_cast<int>(static_cast<long long>(windowX) * outW / winW);
        windowY = static_cast<int>(static_cast<long long>(windowY) * outH / winH);
    }
    outputBox().toPicture(windowX, windowY, x, y);
}

void SdlPlatform::pictureToWindow(int x, int y, int& windowX, int& windowY) const {
    outputBox().toOutput(x, y, windowX, windowY);
    int winW = 0, winH = 0, outW = 0, outH = 0;
    if (window_) SDL_GetWindowSize(window_, &winW, &winH);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (winW > 0 && winH > 0 && outW > 0 && outH > 0) {
        windowX = static_cast<int>(static_cast<long long>(windowX) * winW / outW);
        windowY = static_cast<int>(static_cast<long long>(windowY) * winH / outH);
    }
}

void SdlPlatform::redraw(bool changedOnly) {
    if (!renderer_ || !texture_) return;
    const Letterbox box = outputBox();
    const Rect changed = changed_;
    changed_ = {};
    if (changedOnly && keepsImage_ && box.fillsOutput() && box.unscaled() && !changed.empty()) {
        // At the picture's own size in a window that keeps its image, only
        // the changed part is copied: a page mark blinking costs its own
        // pixels, not the whole picture.
        SDL_Rect area{changed.left, changed.top, changed.width(), changed.height()};
        SDL_RenderCopy(renderer_, texture_, &area, &area);
    } else {
        // Otherwise every frame is drawn whole: an accelerated renderer's
        // back buffer holds nothing reliable after a present, while the
        // texture keeps the full picture. Only the bars around a letterboxed
        // picture need clearing.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (!box.fillsOutput()) SDL_RenderClear(renderer_);
        if (!box.empty()) {
            SDL_Rect target{box.x(), box.y(), box.width(), box.height()};
            SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        }
    }
    SDL_RenderPresent(renderer_);
    const auto now = FramePacer::Clock::now();
    pacer_.shown(now);
    framePending_ = false;
    if (frameTimes_) frameTimes_->shown(now);
}

// --- input ---

void SdlPlatform::toPicture(int windowX, int windowY, InputEvent& event) const {
    windowToPicture(windowX, windowY, event.x, event.y);
}

void SdlPlatform::takeModifiers(Uint16 mod, InputEvent& event) {
    event.alt = (mod & KMOD_ALT) != 0;
    event.ctrl = (mod & KMOD_CTRL) != 0;
    event.shift = (mod & KMOD_SHIFT) != 0;
}

bool SdlPlatform::pollEvent(InputEvent& event) {
    // Another copy asked to be shown instead of itself: bring the window
    // back and have it painted again. Looked for a few times a second, not
    // every pass: a tenth of a second is no wait for the one who asked. A
    // program resting at a still picture looks when it next wakes, within a
    // second.
    const Uint32 now = SDL_GetTicks();
    const bool lookForRaise = now - lastRaiseLook_ >= kRaiseLookMs;
    if (lookForRaise) lastRaiseLook_ = now;
    if (lookForRaise && instance_.takeRaiseRequest() && window_) {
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
    showDueFrame();
    // The caller drains the queue: one pump at the start of a drain, not one
    // per event taken (each pump asks the X server, the gamepads and udev).
    if (!draining_) {
        pump();
        draining_ = true;
    }
    SDL_Event sdl;
    while (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        event = InputEvent{};
        if (translate(sdl, event)) return true;
    }
    draining_ = false;
    if (gamepad_.repeat(now, pending_)) {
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
        shown_.forget();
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

void SdlPlatform::pump() {
    SDL_PumpEvents();
    lastPump_ = SDL_GetTicks();
}

bool SdlPlatform::keyHeld(int key) {
    // The key state is as current as the last pump. The main loop pumps
    // every pass, and a game asks for Ctrl many times a pass: a state from
    // the last pass serves. Only an older one (at start, or after a long
    // wait) is pumped anew; the events stay queued.
    if (!pumpFresh(kFreshPumpMs)) pump();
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
    windowToPicture(wx, wy, x, y);
    return true;
}

void SdlPlatform::warpCursor(int x, int y) {
    if (!window_) return;
    int wx = 0, wy = 0;
    pictureToWindow(x, y, wx, wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

bool SdlPlatform::passDue() {
    if (!pending_.empty()) return true;
    if (static_cast<Sint32>(SDL_GetTicks() - restUntil_) >= 0) return true;
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void SdlPlatform::finishFrame() {
    if (framePending_) redraw(true);
}

} // namespace

void runSdlMainLoop(Platform& platform, const std::function<bool()>& pass,
                    const std::function<void()>& finish) {
#ifdef __EMSCRIPTEN__
    // The browser calls back once a frame; a pass that rests ends the frame's
    // work, one that has more to do is followed by another while the frame
    // has time left, as the desktop's loop would run it after a short sleep.
    auto& sdl = static_cast<SdlPlatform&>(platform);
    web::runFrameLoop([&sdl, pass, finish] {
        const Uint32 start = SDL_GetTicks();
        while (sdl.passDue()) {
            if (!pass()) {
                finish();
                return false;
            }
            if (SDL_GetTicks() - start >= kFrameBudgetMs) break;
        }
        sdl.finishFrame();
        return true;
    });
#else
    (void)platform;
    while (pass()) {
    }
    finish();
#endif
}

std::unique_ptr<Platform> createSdlPlatform(FrameTimeLog* frameTimes) {
    // The engine handles losing the focus in full screen itself (it goes
    // back to window mode), and asks before closing: SDL must neither
    // minimise on its own nor quit when the window's close box is pressed.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Pictures are shown in step with the display where the renderer can.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlPlatform>(frameTimes);
}

} // namespace quilla::platform
