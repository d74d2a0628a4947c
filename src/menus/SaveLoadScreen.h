#pragma once

#include "core/Scene.h"
#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "menus/CommentDialog.h"
#include "menus/SaveSlots.h"
#include "util/Rect.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quilla {

struct Engine;

enum class SaveLoadMode { Save = 0, Load = 1 };

// The save/load screen: a modal overlay above the current scene showing ten
// slots of one page with their thumbnails, dates and comments. The player
// picks a slot (click, double click, arrows and Enter), types a comment for a
// save and confirms overwriting; the chosen save or load is carried out on
// the current scene once the screen has faded out and closed.
class SaveLoadScreen final : public Overlay {
  public:
    enum class Phase { FadingIn, Shown, FadingOut, Finished };

    static constexpr int kZ = 990000;
    // Opacity steps per tick of the fades.
    static constexpr int kFadeStep = 4;
    static constexpr Rect kPreviousButton{431, 562, 543, 589};
    static constexpr Rect kNextButton{562, 562, 693, 589};
    static constexpr Rect kBackButton{700, 562, 769, 589};
    static constexpr std::array<Rect, kSlotsPerPage> kSlotRects{{
        {31, 27, 375, 126},
        {31, 133, 375, 231},
        {31, 239, 375, 337},
        {31, 345, 375, 443},
        {31, 451, 375, 549},
        {425, 27, 769, 126},
        {425, 133, 769, 231},
        {425, 239, 769, 337},
        {425, 345, 769, 443},
        {425, 451, 769, 549},
    }};

    // Opens the screen: chooses the page, builds it and starts the fade-in.
    SaveLoadScreen(Engine& engine, SaveLoadMode mode);
    ~SaveLoadScreen() override;
    SaveLoadScreen(const SaveLoadScreen&) = delete;
    SaveLoadScreen& operator=(const SaveLoadScreen&) = delete;

    bool onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    bool onRightButton() override;
    bool onKeyUp(int key) override;
    void update() override;
    bool finished() const override { return phase_ == Phase::Finished; }
    // Between its fades the screen changes only with input.
    RestTicks restTicks() const override { return phase_ == Phase::Shown ? kRestUntilInput : 1; }
    void onScreenModeChanged(bool fullScreen) override {}
    std::string_view typeName() const override { return "saveLoad"; }
    bool onText(std::string_view text) override;
    std::function<void(Scene&)> takeCloseAction() override;

    SaveLoadMode mode() const { return mode_; }
    int page() const { return page_; }
    int selected() const { return selected_; }
    Phase phase() const { return phase_; }
    bool pageBuilt() const { return built_; }
    bool slotUsed(int i) const { return i >= 0 && i < kSlotsPerPage && used_[i]; }
    // The comment read from a used slot's header (Shift-JIS).
    const std::string& slotComment(int i) const { return comments_.at(i); }
    const NewestSaves& newest() const { return newest_; }
    bool commentDialogOpen() const { return dialog_ != nullptr; }
    // The picture the screen's layer shows.
    const Surface& pagePicture() const { return pagePicture_; }

  private:
    // Where a mouse event lands: a slot (0-9) or one of these.
    enum Area : int {
        kNoArea = -1,
        kPreviousArea = 100,
        kNextArea,
        kBackArea,
        kStripArea,
    };

    std::uint32_t ticks() const;
    void startFade(Phase phase);
    void setOpacity(int opacity);

    bool loadPicture(Surface& surface, std::string_view name);
    int firstPage() const;
    bool hasPrevious() const;
    bool hasNext() const;
    void showPage(int page);
    void drawSlot(int i);
    void drawPageExtras();

    static int areaAt(int x, int y);
    void perform(int area);
    void selectSlot(int i);
    void eraseSelection();
    void confirmSlot(int i);
    void afterCommentDialog();
    void commit(int slot, std::string comment);
    void back();

    Engine& engine_;
    SaveLoadMode mode_;
    Phase phase_ = Phase::FadingIn;
    int page_ = 0;
    bool built_ = false;
    std::array<bool, kSlotsPerPage> used_{};
    std::array<std::string, kSlotsPerPage> comments_;
    std::array<int, kSlotsPerPage> routes_{};
    int selected_ = -1;
    int armed_ = -1;
    int pressedArea_ = kNoArea;
    NewestSaves newest_;

    // Pictures kept while the screen is open, and those of the current page.
    Surface modeStrip_;
    Surface selectFrame_;
    Surface icons_;
    Surface notSaved_;
    Surface buttons_;
    Surface pageNumber_;
    Surface quickNumbers_;
    Surface pagePicture_;
    Surface clean_;
    Layer layer_;

    std::unique_ptr<CommentDialog> dialog_;
    int dialogSlot_ = -1;
    std::function<void(Scene&)> closeAction_;
};

} // namespace quilla
