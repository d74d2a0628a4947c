/*
 * Paints a stage onto the main surface and up to two foreground surfaces. The background window
 * goes down first and the standing pictures are blended over it, so the order of calls is the
 * order of painting. Filters and adjustments are only stored when set and are read when a picture
 * is drawn, so they must be set beforehand. The full background and foreground pictures are kept,
 * and scrolls and rotations repaint from them. Drawing a picture also loads its animations, with
 * the same filters, and scrolls pass them the new window position.
 */
#include "stage/StageComposition.h"

#include "media/layer/LayerList.h"
#include "stage/StandName.h"

#include <algorithm>

namespace quilla {

namespace {

bool anyAdjustment(int h, int s, int v) {
    return h != 0 || s != 0 || v != 0;
}

// The top-left corner of the screen-sized window of a picture, clamped so the
// window stays on the picture; a picture smaller than the screen gives 0.
int clampWindow(int position, int pictureSide, int screenSide) {
    // The upper limit comes first so that 0 wins for small pictures. On an 800 wide screen,
    // position 900 in a 1600 wide picture gives 800; in a 600 wide one the limit is -200 and the
    // result 0.
    return std::max(std::min(position, pictureSide - screenSide), 0);
}

// Copies the window at (x, y) of `picture` to the top left of `dest`. Where
// the picture does not cover the screen, `dest` is left cleared.
void copyWindow(Surface& dest, const Surface& picture, int x, int y) {
    // The clear is needed only when the copy cannot overwrite every pixel; otherwise what was
    // there before would show at the edges.
    if (picture.width() - x < dest.width() || picture.height() - y < dest.height() ||
        picture.bitsPerPixel() != dest.bitsPerPixel())
        dest.Clear();
    (void)dest.Copy(picture, Rect{x, y, x + dest.width(), y + dest.height()}, 0, 0);
}

// Null when the copy fails; the callers then go on with the unchanged picture.
std::shared_ptr<Surface> copyOf(const Surface& picture) {
    auto copy = std::make_shared<Surface>();
    if (!copy->CopyFrom(picture)) return nullptr;
    return copy;
}

} // namespace

StageComposition::StageComposition(Surface* mainSurface, LayerList& layers, PictureSource* source,
                                   Random* random, const StageOptions& options)
    : main_(mainSurface), layers_(layers), source_(source), options_(options),
      animations_(&layers, random, options.defaultEyeSequence) {
    // The depth also tells the animations which foreground part they belong to, in the load and in
    // setFgOffset.
    fg_[0].depth = animationDepth::kForegroundA;
    fg_[1].depth = animationDepth::kForegroundB;
}

StageComposition::~StageComposition() {
    // Runs before any member is destroyed, so the animations let go while everything else here
    // still exists.
    animations_.release();
}

// The pointers are borrowed and must stay valid while this object draws. Until layer A is set,
// setForeground returns false and draws nothing.
void StageComposition::setForegroundLayers(Layer* layerA, Surface* surfaceA, Layer* layerB,
                                           Surface* surfaceB) {
    fg_[0].layer = layerA;
    fg_[0].surface = surfaceA;
    fg_[1].layer = layerB;
    fg_[1].surface = surfaceB;
}

// Takes effect on pictures drawn from now on; what is already painted stays as it is. The same
// goes for the screen pictures and the adjustments.
void StageComposition::setOverlayPictures(SharedPicture fg, SharedPicture bg, SharedPicture st) {
    overlayFg_ = std::move(fg);
    overlayBg_ = std::move(bg);
    overlaySt_ = std::move(st);
}

void StageComposition::setScreenPictures(SharedPicture fg, SharedPicture bg, SharedPicture st) {
    screenFg_ = std::move(fg);
    screenBg_ = std::move(bg);
    screenSt_ = std::move(st);
}

// Out-of-range values are limited, not refused: a hue of 200 becomes 180, a saturation of -150
// becomes -100.
void StageComposition::setAdjustments(int bgH, int bgS, int bgV, int stH, int stS, int stV) {
    bgH_ = std::clamp(bgH, -180, 180);
    bgS_ = std::clamp(bgS, -100, 100);
    bgV_ = std::clamp(bgV, -100, 100);
    stH_ = std::clamp(stH, -180, 180);
    stS_ = std::clamp(stS, -100, 100);
    stV_ = std::clamp(stV, -100, 100);
}

// A cache, when given, answers alone and `kind` is not used; otherwise the source decodes a new
// picture. An empty name, a missing source and a failed load all give null, so callers test only
// for that.
SharedPicture StageComposition::loadPicture(PictureCache* cache, PictureKind kind,
                                            std::string_view name, AlphaMode alpha) {
    if (name.empty()) return nullptr;
    if (cache) return cache->getOrLoad(name, alpha);
    if (!source_) return nullptr;
    auto picture = std::make_shared<Surface>();
    if (!source_->loadPicture(kind, name, alpha, *picture) || !picture->valid()) return nullptr;
    return picture;
}

void StageComposition::setBackground(std::string_view name, int x, int y, Draw draw) {
    if (!main_) return;
    bgName_ = std::string(name);
    // Only the name is recorded; the picture shown so far and its window stay.
    if (draw == Draw::No) return;
    SharedPicture picture = loadPicture(bgCache_, PictureKind::Background, name, AlphaMode::Strip);
    const bool adjust = anyAdjustment(bgH_, bgS_, bgV_);
    // A missing picture becomes a cleared screen-sized one, so that scrolling and rotating still
    // have a picture to work from. Filters and adjustments are not applied to it.
    if (!picture) {
        auto blank = std::make_shared<Surface>();
        if (blank->Create(kScreenWidth, kScreenHeight, 32)) blank->Clear();
        picture = std::move(blank);
    } else if (adjust || overlayBg_ || screenBg_) {
        // The memo holds one finished background. It is reused only if the source picture, both
        // filters and all three adjustments match. Pictures are compared by pointer, which is
        // sound because the memo keeps the old ones alive and their addresses cannot be reused.
        PreparedBackground* memo = preparedBg_;
        if (memo && memo->prepared && memo->source == picture && memo->overlay == overlayBg_ &&
            memo->screen == screenBg_ && memo->hue == bgH_ && memo->saturation == bgS_ &&
            memo->value == bgV_) {
            picture = memo->prepared;
        } else if (std::shared_ptr<Surface> changed = copyOf(*picture)) {
            // Cached pictures are shared: the changes go into a copy.
            if (adjust) (void)changed->AdjustHsv(bgH_, bgS_, bgV_);
            if (overlayBg_) (void)changed->OverlayFilter(*overlayBg_, -1);
            if (screenBg_) (void)changed->ScreenFilter(*screenBg_, -1);
            // Must come before the move below: the memo needs the untouched picture as its key and
            // shares the changed one with bgPicture_.
            if (memo) *memo = {picture, overlayBg_, screenBg_, bgH_, bgS_, bgV_, changed};
            picture = std::move(changed);
        }
    }
    bgPicture_ = std::move(picture);
    // Loaded before the scroll at the end, which gives the animations of this background their
    // window offset.
    if (source_) {
        AnimationLoad load;
        load.pictureName = bgName_;
        load.kind = PictureKind::Background;
        load.overlay = overlayBg_.get();
        load.screen = screenBg_.get();
        load.hue = bgH_;
        load.saturation = bgS_;
        load.value = bgV_;
        load.depth = animationDepth::kStage;
        (void)animations_.load(*source_, load);
    }
    scrollBackground(x, y);
}

// Repaints the whole main surface, so stands painted on it are lost and must be placed again.
void StageComposition::scrollBackground(int x, int y) {
    if (!main_ || !bgPicture_) return;
    bgWindowX_ = clampWindow(x, bgPicture_->width(), kScreenWidth);
    bgWindowY_ = clampWindow(y, bgPicture_->height(), kScreenHeight);
    copyWindow(*main_, *bgPicture_, bgWindowX_, bgWindowY_);
    animations_.setBgOffset(bgName_, bgWindowX_, bgWindowY_);
}

void StageComposition::scrollBackgroundWrapped(int x, int y) {
    if (!main_ || !bgPicture_ || bgPicture_->bitsPerPixel() != main_->bitsPerPixel()) return;
    const Surface& picture = *bgPicture_;
    const int width = picture.width();
    // The remainder of a negative number is negative in C++, so the width is added once more: x
    // -50 in a 1600 wide picture gives column 1550.
    int column = ((x % width) + width) % width;
    bgWindowX_ = column;
    bgWindowY_ = clampWindow(y, picture.height(), kScreenHeight);
    if (picture.height() - bgWindowY_ < main_->height()) main_->Clear();
    // Copies strips until the surface is full. With a picture 1000 wide and column 900, the first
    // strip is 100 wide and the second takes 700 from column 0. A picture narrower than the screen
    // simply repeats more often.
    for (int dx = 0; dx < main_->width();) {
        const int w = std::min(main_->width() - dx, width - column);
        (void)main_->Copy(picture, Rect{column, bgWindowY_, column + w, bgWindowY_ + kScreenHeight},
                          dx, 0);
        dx += w;
        column = 0;
    }
    animations_.setBgOffset(bgName_, bgWindowX_, bgWindowY_);
}

// Places the whole picture with its corner at (left, top), without clamping. The stored window and
// the animation offsets are not changed.
void StageComposition::drawBackgroundAt(int left, int top) {
    if (!main_ || !bgPicture_) return;
    main_->Clear();
    // The part of the picture that lands on the surface.
    const int sx = std::max(0, -left), sy = std::max(0, -top);
    // Per axis, either the source or the destination start is moved: left -100 skips 100 source
    // columns and draws at 0, left 50 draws from source column 0 at 50.
    const int dx = std::max(0, left), dy = std::max(0, top);
    (void)main_->Copy(*bgPicture_, Rect{sx, sy, bgPicture_->width(), bgPicture_->height()}, dx, dy);
}

void StageComposition::scrollForeground(int x, int y, int which) {
    if (which != 0 && which != 1) return;
    ForegroundPart& part = fg_[which];
    if (!part.surface || !part.picture || !part.surface->valid()) return;
    const int wx = clampWindow(x, part.picture->width(), kScreenWidth);
    const int wy = clampWindow(y, part.picture->height(), kScreenHeight);
    copyWindow(*part.surface, *part.picture, wx, wy);
    // The offset goes by depth, not by name as for the background.
    animations_.setFgOffset(part.depth, wx, wy);
    if (part.layer) layers_.Invalidate(*part.layer);
}

void StageComposition::replaceBackground(SharedPicture picture) {
    if (!main_ || !picture) return;
    // The name comes from the picture itself, and the old window is kept as far as the new
    // picture's size allows.
    bgName_ = picture->name();
    bgPicture_ = std::move(picture);
    bgWindowX_ = clampWindow(bgWindowX_, bgPicture_->width(), kScreenWidth);
    bgWindowY_ = clampWindow(bgWindowY_, bgPicture_->height(), kScreenHeight);
    copyWindow(*main_, *bgPicture_, bgWindowX_, bgWindowY_);
}

// Forgets the picture even when the part has no layer. The surface shrinks to a cleared 1 x 1, so
// a hidden part holds no screen-sized memory.
void StageComposition::emptyForegroundPart(ForegroundPart& part) {
    part.picture.reset();
    part.name.clear();
    if (!part.layer || !part.surface) return;
    layers_.Invalidate(*part.layer);
    part.layer->setEnabled(false);
    (void)part.surface->Create(1, 1, 32);
    part.surface->Clear();
    // The surface has just changed size, so the layer's source rectangle has to be set again.
    layers_.SetSourceRect(*part.layer);
}

bool StageComposition::drawForegroundPart(ForegroundPart& part, std::string_view name, int x,
                                          int y) {
    if (!part.layer || !part.surface) return false;
    SharedPicture picture;
    // A part that already holds this picture is not loaded or drawn again; x, y and the filters
    // are not read on this path.
    if (!name.empty() && name == part.name && part.picture) {
        layers_.Invalidate(*part.layer);
        return true;
    }
    picture = loadPicture(bgCache_, PictureKind::Background, name, AlphaMode::Keep);
    // An empty name ends here too, which is how an unused second part gets hidden.
    if (!picture) {
        emptyForegroundPart(part);
        return false;
    }
    if (overlayFg_ || screenFg_) {
        // The loaded picture may be shared through the cache, so the filters go into a copy.
        if (std::shared_ptr<Surface> changed = copyOf(*picture)) {
            if (overlayFg_) (void)changed->OverlayFilter(*overlayFg_, -1);
            if (screenFg_) (void)changed->ScreenFilter(*screenFg_, -1);
            picture = std::move(changed);
        }
    }
    part.picture = picture;
    part.name = std::string(name);
    if (source_) {
        AnimationLoad load;
        load.pictureName = part.name;
        load.kind = PictureKind::Background;
        load.overlay = overlayFg_.get();
        load.screen = screenFg_.get();
        load.depth = part.depth;
        (void)animations_.load(*source_, load);
    }
    // Created anew at screen size because an emptied part has only a 1 x 1 surface.
    if (part.surface->Create(kScreenWidth, kScreenHeight, 32)) {
        const int wx = clampWindow(x, picture->width(), kScreenWidth);
        const int wy = clampWindow(y, picture->height(), kScreenHeight);
        copyWindow(*part.surface, *picture, wx, wy);
        animations_.setFgOffset(part.depth, wx, wy);
    }
    part.layer->setEnabled(true);
    layers_.SetSourceRect(*part.layer);
    layers_.Invalidate(*part.layer);
    return true;
}

bool StageComposition::setForeground(std::string_view name, int x, int y, Draw draw) {
    if (!fg_[0].layer) return false;
    // "+" never occurs as a Shift-JIS trail byte.
    const auto plus = name.rfind('+');
    // Splits at the last "+": "a.png+b.png" gives "a.png" and "b.png". Without one, the first part
    // is the whole name and the second is empty.
    const std::string_view partA = name.substr(0, plus);
    const std::string_view partB =
        plus == std::string_view::npos ? std::string_view() : name.substr(plus + 1);
    bool shown = true;
    if (draw == Draw::Yes) {
        shown = drawForegroundPart(fg_[0], partA, x, y);
        // The second part is always shown from its top left.
        (void)drawForegroundPart(fg_[1], partB, 0, 0);
    }
    // The result and the recorded name depend on the first part alone.
    if (shown) fgName_ = std::string(name);
    return shown;
}

void StageComposition::placeStand(std::string_view name, int position, int offset,
                                  StandAnimations animations, Draw draw) {
    // Recorded before any early return, so slot numbers follow the calls even for a stand that is
    // not drawn.
    placed_.emplace_back(name);
    if (draw == Draw::No || !main_) return;
    const StandName stand = StandName::parse(name);
    // A stand's own adjustment replaces the stage's as a whole; the two are not added.
    const int h = stand.ownAdjustment ? stand.hue : stH_;
    const int s = stand.ownAdjustment ? stand.saturation : stS_;
    const int v = stand.ownAdjustment ? stand.value : stV_;
    // A stand that names its own overlay does not fall back to the stage's: if that picture fails
    // to load, no overlay is applied.
    SharedPicture overlay = overlaySt_;
    if (!stand.overlay.empty())
        overlay = loadPicture(nullptr, PictureKind::System, stand.overlay, AlphaMode::Strip);
    const bool adjust = anyAdjustment(h, s, v);

    SharedPicture picture =
        loadPicture(stCache_, PictureKind::Standing, stand.file, AlphaMode::Keep);
    if (!picture) return;
    int visibleHeight = picture->height();
    // A positive offset lowers the stand by cutting rows off its bottom: a 500 high picture with
    // offset 100 shows 400 rows, starting at y 200. An offset of the full height or more shows
    // nothing.
    if (offset > 0) {
        if (offset >= picture->height()) return;
        visibleHeight -= offset;
    }
    if (adjust || overlay || screenSt_ || offset > 0) {
        // A private copy of the rows that show; the cached picture stays as
        // it was decoded.
        auto changed = std::make_shared<Surface>();
        if (!changed->Create(picture->width(), visibleHeight, picture->bitsPerPixel())) return;
        (void)changed->Copy(*picture, Rect{0, 0, picture->width(), visibleHeight}, 0, 0);
        if (adjust) (void)changed->AdjustHsv(h, s, v);
        if (overlay) (void)changed->OverlayFilter(*overlay, -1);
        if (screenSt_) (void)changed->ScreenFilter(*screenSt_, -1);
        picture = std::move(changed);
    }

    // Positions come from scripts and saves as any int; far beyond the screen
    // every position shows the same nothing, and the sums below stay in range.
    constexpr int kFarOff = 1 << 20;
    position = std::clamp(position, -kFarOff, kFarOff);
    offset = std::clamp(offset, -kFarOff, kFarOff);
    // By default the position is the middle of the stand: 400 with a 302 wide picture gives 249,
    // made even as 248 below.
    int x = options_.standXIsLeftEdge ? position : position - picture->width() / 2;
    int y = kScreenHeight - visibleHeight;
    // Takes precedence over standXIsLeftEdge and replaces both coordinates.
    if (options_.standOriginTopLeft) {
        x = position;
        y = offset;
    }
    // Even columns keep the pairs of pixels the display presents together.
    x &= ~1;
    main_->AlphaBlit(*picture, x, y);

    if (animations == StandAnimations::Load && source_) {
        AnimationLoad load;
        load.pictureName = stand.file;
        load.kind = PictureKind::Standing;
        // The corner just used for the blit, so the animation lines up with the painted stand.
        load.x = x;
        load.y = y;
        load.overlay = overlay.get();
        load.screen = screenSt_.get();
        load.hue = h;
        load.saturation = s;
        load.value = v;
        load.depth = animationDepth::kStage;
        (void)animations_.load(*source_, load);
    }
}

void StageComposition::startAnimations(std::uint32_t now) {
    animations_.startAll(now);
}

void StageComposition::rotateBackground(int destX, int destY, int sourceX, int sourceY,
                                        double angle) {
    if (!main_ || !bgPicture_) return;
    main_->Rotate(*bgPicture_, destX, destY, sourceX, sourceY, angle, 0xFF000000u);
    // Invalidates the whole layer list, whereas scrollForeground invalidates just its own layer.
    layers_.Invalidate();
}

void StageComposition::rotateForeground(int destX, int destY, int sourceX, int sourceY,
                                        double angle) {
    // Only the first foreground part rotates; the second keeps what it shows.
    ForegroundPart& part = fg_[0];
    if (!part.surface || !part.picture) return;
    part.surface->Rotate(*part.picture, destX, destY, sourceX, sourceY, angle, 0);
    layers_.Invalidate();
}

void StageComposition::updateAnimations(std::uint32_t now, const VoiceLevel& voice,
                                        std::string_view speaker) {
    animations_.update(now, voice, speaker);
}

// Slots count placeStand calls from 0; a slot that was not filled gives an empty name.
std::string StageComposition::standName(int slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= placed_.size()) return {};
    return placed_[static_cast<std::size_t>(slot)];
}

// The full picture, not the window on the surface. The pointer is borrowed and lasts only while
// the part keeps that picture; it is null for an empty part or any other index.
const Surface* StageComposition::foregroundPicture(int part) const {
    return part == 0 || part == 1 ? fg_[part].picture.get() : nullptr;
}

} // namespace quilla
