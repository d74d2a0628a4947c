#pragma once

#include "stage/PictureCache.h"
#include "stage/PictureSource.h"
#include "stage/StageAnimations.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

class Layer;
class LayerList;
class Random;

// How standing pictures are placed, and the eye animations' default blink
// sequence; read from the game's options when a composition is made.
struct StageOptions {
    // Stand positions name the picture's left edge instead of its centre.
    bool standXIsLeftEdge = false;
    // Stands are placed at (position, offset) from the top left.
    bool standOriginTopLeft = false;
    int defaultEyeSequence = EyeAnimation::kDefaultSequence;
};

// A background picture with its colour adjustment and filters applied, kept
// by the stage across compositions: a new stage over the same background
// with the same filters reuses it instead of filtering every pixel again.
// It stays valid while the decoded picture and the filter pictures it was
// made from are the same objects (pictures are never changed in place).
struct PreparedBackground {
    SharedPicture source;
    SharedPicture overlay;
    SharedPicture screen;
    int hue = 0, saturation = 0, value = 0;
    SharedPicture prepared;
};

// Whether an operation draws or only records the name it was given.
enum class Draw { No, Yes };
// Whether a standing picture's animation file is read.
enum class StandAnimations { Load, Skip };

// One built stage: the background window with the standing pictures painted
// onto the main surface of a back buffer, the two foreground parts on their
// layers, and the animations of all these pictures. Built by the stage for
// every `.stage`, shown by a buffer flip, deleted at the next one.
class StageComposition {
  public:
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;

    // `mainSurface` is the back buffer's main layer surface; `source` supplies
    // pictures that no cache holds (and animation files); `random` the blink
    // pauses. All are borrowed.
    StageComposition(Surface* mainSurface, LayerList& layers, PictureSource* source, Random* random,
                     const StageOptions& options);
    ~StageComposition();
    StageComposition(const StageComposition&) = delete;
    StageComposition& operator=(const StageComposition&) = delete;

    void setForegroundLayers(Layer* layerA, Surface* surfaceA, Layer* layerB, Surface* surfaceB);
    void setPictureCaches(PictureCache* bgCache, PictureCache* stCache) {
        bgCache_ = bgCache;
        stCache_ = stCache;
    }
    // Where the prepared background is remembered between compositions
    // (none: prepared every time).
    void setPreparedBackground(PreparedBackground* memo) { preparedBg_ = memo; }
    void setOverlayPictures(SharedPicture fg, SharedPicture bg, SharedPicture st);
    void setScreenPictures(SharedPicture fg, SharedPicture bg, SharedPicture st);
    // Hues are clamped to -180..180, saturations and values to -100..100.
    void setAdjustments(int bgH, int bgS, int bgV, int stH, int stS, int stV);

    // Prepares the background picture (cache, colour adjustment, overlay and
    // screen filters, animations) and copies its window at (x, y) to the main
    // surface. A picture that cannot be had is an 800 x 600 zero picture.
    void setBackground(std::string_view name, int x, int y, Draw draw);
    // Puts `partA[+partB]` on the two foreground layers; false when the first
    // part cannot be shown (its layer is then empty).
    bool setForeground(std::string_view name, int x, int y, Draw draw);
    // Paints a standing picture with its alpha at its place on the main
    // surface; `position` is its centre (or left edge) and `offset` the rows
    // cut from its bottom.
    void placeStand(std::string_view name, int position, int offset, StandAnimations animations,
                    Draw draw);
    void startAnimations(std::uint32_t now);

    // The background picture turned by `angle` radians about (sourceX,
    // sourceY) of the picture, that point placed at (destX, destY) of the
    // main surface, opaque black where nothing lands; the foreground the same
    // on its layer, transparent where nothing lands.
    void rotateBackground(int destX, int destY, int sourceX, int sourceY, double angle);
    void rotateForeground(int destX, int destY, int sourceX, int sourceY, double angle);
    // Copies the background window at (x, y), clamped to the picture, to the
    // main surface, and moves the background's animations with it.
    void scrollBackground(int x, int y);
    // The panorama window: column x of the background taken modulo its
    // width, continuing from column 0 where the picture ends; y clamped.
    void scrollBackgroundWrapped(int x, int y);
    // Draws the whole background picture with its top-left corner at
    // (left, top) of the main surface, transparent where it does not reach.
    void drawBackgroundAt(int left, int top);
    // Copies the window at (x, y) of foreground part `which` (0 the first,
    // 1 the second), clamped to the picture, to its layer, and moves the
    // animations of that part with it.
    void scrollForeground(int x, int y, int which = 0);
    // Puts `picture` in place of the background picture under its own name
    // and copies its window (at the current window position) to the main
    // surface again, painting over the standing pictures. Animations stay.
    void replaceBackground(SharedPicture picture);

    void updateAnimations(std::uint32_t now, const VoiceLevel& voice, std::string_view speaker);
    void releaseAnimations() { animations_.release(); }

    const std::string& bgName() const { return bgName_; }
    const std::string& fgName() const { return fgName_; }
    // The name placed in a stand slot (in placing order), or empty.
    std::string standName(int slot) const;
    const std::vector<std::string>& placedStands() const { return placed_; }
    const Surface* bgPicture() const { return bgPicture_.get(); }
    const Surface* foregroundPicture(int part) const;
    StageAnimations& animations() { return animations_; }
    const StageAnimations& animations() const { return animations_; }
    // Where the last background window was copied from.
    int bgWindowX() const { return bgWindowX_; }
    int bgWindowY() const { return bgWindowY_; }

  private:
    struct ForegroundPart {
        Layer* layer = nullptr;
        Surface* surface = nullptr;
        SharedPicture picture;
        std::string name;
        int depth = 0;
    };

    bool drawForegroundPart(ForegroundPart& part, std::string_view name, int x, int y);
    void emptyForegroundPart(ForegroundPart& part);
    SharedPicture loadPicture(PictureCache* cache, PictureKind kind, std::string_view name,
                              AlphaMode alpha);

    Surface* main_;
    LayerList& layers_;
    PictureSource* source_;
    StageOptions options_;
    PictureCache* bgCache_ = nullptr;
    PictureCache* stCache_ = nullptr;
    PreparedBackground* preparedBg_ = nullptr;
    SharedPicture overlayFg_, overlayBg_, overlaySt_;
    SharedPicture screenFg_, screenBg_, screenSt_;
    int bgH_ = 0, bgS_ = 0, bgV_ = 0, stH_ = 0, stS_ = 0, stV_ = 0;

    std::string bgName_;
    std::string fgName_;
    SharedPicture bgPicture_;
    ForegroundPart fg_[2];
    std::vector<std::string> placed_;
    int bgWindowX_ = 0, bgWindowY_ = 0;
    StageAnimations animations_;
};

} // namespace quilla
