#pragma once

#include "core/RestTicks.h"
#include "save/SaveStateRecord.h"
#include "stage/Camera.h"
#include "stage/Cutins.h"
#include "stage/PictureCache.h"
#include "stage/ScreenEffect.h"
#include "stage/StageBuffers.h"
#include "stage/StageComposition.h"
#include "stage/StageHost.h"
#include "stage/StageRotations.h"
#include "stage/StageTransition.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace quilla {

struct Engine;
class LayerList;

// How a new stage is shown: through a transition (when the settings allow
// one), at once as skipping shows it (without character pictures unless
// "skipShowing"), or at once and whole (a loaded game).
enum class StageShow { Transition, Immediate, Restore };
// Whether the background window is copied again when it has not moved.
enum class BackgroundRedraw { WhenMoved, Always };
// Whether a frame picture waits for the next stage change or shows now.
enum class FrameChange { Pending, Immediate };

// The live stage of a game: the display buffers, the picture caches, the
// filter and frame pictures, the current composition and the one being
// built. Scripts change it through the stage commands, which record every
// change in the save-state record; the record is the source of truth from
// which each `.stage` builds a complete new composition.
class Stage {
  public:
    static constexpr int kStandSlots = SaveStateRecord::kStandSlots;
    static constexpr int kFrameDepth = 941000;
    static constexpr int kEffectDepth = 930000;
    using Stands = std::array<StageStand, kStandSlots>;

    // `engine` supplies the layer list (required), settings, clock, random
    // generator, system variables, seen-picture registry and trace (each may
    // be missing); `source` the pictures; `record` and `host` are the game's.
    // The layout options ("Wind", "StandOriginTopLeft") are read from the
    // system variables now, as the game sets up.
    Stage(Engine& engine, PictureSource* source, SaveStateRecord& record, StageHost& host);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // --- the stage operations ---
    void setStage(std::string_view fgName, int fgX, int fgY, std::string_view bgName, int bgX,
                  int bgY, const Stands& stands);
    void setOverlay(std::string_view fg, std::string_view bg, std::string_view st);
    void setScreen(std::string_view fg, std::string_view bg, std::string_view st);
    void setHsvFilter(int bgH, int bgS, int bgV, int stH, int stS, int stV);
    void setFrame(std::string_view name, FrameChange change);
    // How later stage changes are shown (`.transition`): the method, the
    // rule picture of the system archive (a name shorter than two characters
    // empties it; one that cannot be loaded keeps the previous picture) and
    // the speed.
    void setTransition(int method, std::string_view rule, int param);
    void rebuildStage(StageShow show);
    void swapStage();
    // With the "Wind" option: clears the filters, the colour adjustment and
    // the stage, and the message window.
    void resetStageFilters();
    void releasePictureCaches();
    // Shows the stage of a saved record at once: its transition settings,
    // colour adjustment, filter pictures, frame and pictures.
    void restore(const SaveStateRecord& saved);
    // One pass of the transition that shows the stage being built; once it
    // is over the new stage is swapped in. True while it still runs.
    bool transitionPass(bool finishNow);
    bool transitionRunning() const { return transition_->running(); }
    StageTransition& transition() { return *transition_; }
    // Starts, retunes or stops the screen effect (`.effect`) and records it.
    // An empty name stops the running effect, "fadeout" lets it fade away,
    // "end" removes it at the next stage change; a name that is no effect
    // leaves the running one alone. Each records an empty effect.
    void setEffect(std::string_view name, std::string_view file, int count, int speed, int param);
    // Moves the running effect (once per pass, while the "screenEffect"
    // setting is on) and deletes it once it has finished.
    void updateEffect();
    ScreenEffect* effect() const { return effect_.get(); }
    Layer& effectLayer() { return effectLayer_; }
    // Moves the animations of the stage on screen (once per pass).
    void updateAnimations();
    // Moves the camera's running mode and the rotation animations (once per
    // pass; rotations wait while the whole screen shakes).
    void updateCamera();
    // Ticks from `now` until the stage changes on its own: at the next tick
    // while a transition, the camera, a rotation or an animation runs (they
    // move at every pass), at the effect's pace while one runs, else only
    // when something changes it.
    RestTicks restTicks(std::uint32_t now) const;
    Camera& camera() { return *camera_; }
    StageRotations& rotations() { return *rotations_; }
    Cutins& cutins() { return *cutins_; }
    // The live window positions the camera moves: the window on screen is
    // copied again (and the layer marked changed) when the position changed.
    void moveBackground(int x, int y, BackgroundRedraw redraw);
    void moveForeground(int x, int y);
    // The same for foreground part 0 (A) or 1 (B), as a swaying effect moves them.
    void moveForegroundPart(int part, int x, int y);
    // The panorama's window, wrapping round the background's width.
    void movePanorama(int x, int y);
    void mainLayerChanged();
    LayerList& layers() { return layers_; }
    StageHost& host() { return host_; }
    // Loads the pictures of a coming stage into the caches.
    void preload(std::string_view fgName, std::string_view bgName, const Stands& stands);

    // --- state ---
    StageComposition* current() const { return current_.get(); }
    StageComposition* building() const { return building_.get(); }
    StageBuffers& buffers() { return *buffers_; }
    PictureCache& bgCache() { return bgCache_; }
    PictureCache& stCache() { return stCache_; }
    SaveStateRecord& record() { return record_; }
    const StageOptions& options() const { return options_; }
    void setOptions(const StageOptions& options) { options_ = options; }
    int bgX() const { return bgX_; }
    int bgY() const { return bgY_; }
    int fgX() const { return fgX_; }
    int fgY() const { return fgY_; }
    // The filter pictures: overlay and screen, each for FG, BG and ST.
    enum class Filter { OverlayFg, OverlayBg, OverlaySt, ScreenFg, ScreenBg, ScreenSt };
    const Surface* filter(Filter which) const;
    const Surface* currentFrame() const { return currentFrame_.get(); }
    const Surface* pendingFrame() const { return pendingFrame_.get(); }
    // 0: the frame layer on screen, 1: the next one (shown only while a
    // transition captures the new picture).
    Layer& frameLayer(int which) { return frameLayers_[which & 1]; }
    bool anySequenceRunning() const;
    // The voice was stopped: the standing pictures stop moving their lips.
    void stopLipSync();

  private:
    struct FilterPicture {
        std::string name;
        SharedPicture picture;
    };

    void setFilters(FilterPicture* filters, std::string_view fg, std::string_view bg,
                    std::string_view st);
    void putFrame(Layer& layer, Surface* picture);
    void traceStage(const StageComposition& composition) const;
    // Starts showing the stage being built through a transition; false when
    // it is to be swapped in at once instead.
    bool startTransition(bool atOnce);
    void showBuiltStage();

    Engine& engine_;
    std::unique_ptr<LayerList> ownLayers_; // only when the engine has none
    LayerList& layers_;
    PictureSource* source_;
    SaveStateRecord& record_;
    StageHost& host_;
    StageOptions options_;
    std::unique_ptr<StageBuffers> buffers_;
    PictureCache bgCache_;
    PictureCache stCache_;
    FilterPicture filters_[6];
    std::shared_ptr<Surface> currentFrame_;
    std::shared_ptr<Surface> pendingFrame_;
    Layer frameLayers_[2];
    std::unique_ptr<StageTransition> transition_;
    bool transitionSwapPending_ = false;
    int bgX_ = 0, bgY_ = 0, fgX_ = 0, fgY_ = 0;
    PreparedBackground preparedBg_;
    std::unique_ptr<StageComposition> current_;
    std::unique_ptr<StageComposition> building_;
    Layer effectLayer_;
    // After the layer it draws on, so that it goes first.
    std::unique_ptr<ScreenEffect> effect_;
    bool lastRebuildImmediate_ = false;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<StageRotations> rotations_;
    std::unique_ptr<Cutins> cutins_;
};

} // namespace quilla
