/*
 * Two endless scrolling effects that paint the part of a picture under a moving window into the
 * effect layer. In both, update asks the timer how many ticks are due, adds them to a running
 * total, turns that total into a column by modulo arithmetic and copies the picture in chunks that
 * carry on at column 0. WScrollEffect gets its picture in the constructor, while SwayScrollEffect
 * copies its pictures at the first due update that is not paused, so it shows the stage of that
 * moment. The sway effect also passes foreground positions back through the context's callback.
 */
#include "stage/ScrollEffects.h"

#include "script/Command.h"
#include "script/VariableStore.h"
#include "stage/StageComposition.h"
#include "stage/StandName.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// A picture filled with one opaque colour (0x00BBGGRR), standing in for one
// that cannot be had.
std::unique_ptr<quilla::Surface> solidPicture(std::uint32_t colour) {
    auto picture = std::make_unique<quilla::Surface>();
    // Null tells the caller that not even the substitute could be created.
    if (!picture->Create(800, 600, 32)) return nullptr;
    picture->MakeSolid(colour);
    return picture;
}

// Copies the picture into `dest` from column `column` (taken modulo the
// width) and row `row`, continuing from column 0 wherever the picture ends,
// until the whole width of `dest` is covered; `blend` keeps the alpha.
enum class Blend { Opaque, Alpha };
void copyWrapped(quilla::Surface& dest, const quilla::Surface& picture, long long column, int row,
                 int destY, Blend blend) {
    const int width = picture.width();
    // The rows are cut to what both surfaces hold; the rest of `dest` keeps its old content.
    const int rows = std::min(dest.height() - destY, picture.height() - row);
    if (width <= 0 || rows <= 0 || row < 0) return;
    // The second modulo brings a negative column into range: with a width of 1000, column -30
    // becomes 970, so the first chunk is 30 columns wide and the next one starts at 0.
    int x = static_cast<int>(((column % width) + width) % width);
    for (int done = 0; done < dest.width();) {
        const int columns = std::min(dest.width() - done, width - x);
        const quilla::Rect rect{x, row, x + columns, row + rows};
        if (blend == Blend::Opaque)
            (void)dest.Copy(picture, rect, done, destY);
        else
            dest.AlphaBlit(picture, rect, done, destY);
        done += columns;
        x = 0;
    }
}

} // namespace

namespace quilla {

WScrollEffect::WScrollEffect(const EffectContext& context, EffectParameters parameters)
    : ScreenEffect(context, std::move(parameters)) {
    preparePicture();
}

// FILE is split at its last colon: "sky:120" gives the picture "sky" and the number 120, while
// ":120" leaves the name empty and so takes the stage's background. If this yields no 32-bit
// picture, solid red takes its place.
void WScrollEffect::preparePicture() {
    std::string_view file = parameters_.file;
    std::string_view number;
    if (const auto colon = file.rfind(':'); colon != std::string_view::npos) {
        number = file.substr(colon + 1);
        file = file.substr(0, colon);
    }
    if (!file.empty()) {
        if (context_.bgCache)
            picture_ = context_.bgCache->getOrLoad(file, AlphaMode::Strip);
        else if (auto loaded = loadPicture(PictureKind::Background, file, AlphaMode::Strip))
            picture_ = std::shared_ptr<const Surface>(std::move(loaded));
    } else if (context_.newestComposition) {
        if (const StageComposition* c = context_.newestComposition(); c && c->bgPicture()) {
            // Kept as a copy: the composition goes at the next stage change.
            auto copy = std::make_shared<Surface>();
            if (copy->CopyFrom(*c->bgPicture())) picture_ = std::move(copy);
        }
    }
    if (!picture_ || !picture_->is32()) {
        auto red = std::make_shared<Surface>();
        if (red->Create(kWidth, kHeight, 32)) red->MakeSolid(0x0000FF);
        picture_ = std::move(red);
    }
    // One number serves as start column and as base row. It is checked against the width alone;
    // drawWindow clamps the row later.
    const int n = args::toInt(number, 0);
    start_ = n < 0 || n >= picture_->width() ? 0 : n;
    // Half the spare height: a picture 800 rows high gives 100, so the bobbing covers 200 rows.
    amplitude_ = std::abs((picture_->height() - kHeight) / 2);
}

void WScrollEffect::drawWindow(Surface& dest, int x, int y) const {
    const Surface& p = *picture_;
    const int w = p.width();
    if (w <= 0) return;
    // Keeps the window inside the picture: with 800 rows the lowest top row is 200, and a picture
    // shorter than the screen starts at row 0.
    y = std::max(std::min(y, p.height() - kHeight), 0);
    const int rows = std::min(kHeight, p.height() - y);
    x %= w;
    if (x < 0) x += w;
    // Column by column chunk: from x to the right edge, then again from column 0.
    for (int done = 0; done < kWidth;) {
        const int columns = std::min(kWidth - done, w - x);
        (void)dest.Copy(p, Rect{x, y, x + columns, y + rows}, done, 0);
        done += columns;
        x = 0;
    }
}

void WScrollEffect::update(std::uint32_t tick) {
    Surface* dest = target();
    if (!dest || !picture_) return;
    const int elapsed = timer_.due(tick, drawInterval());
    if (elapsed == 0) return;
    total_ += elapsed;
    const int speed = parameters_.speed;
    const int period = parameters_.count;
    // A speed of 0 stands still, a negative one scrolls the other way; a period
    // of 0 or less does not bob.
    long long x = start_;
    if (speed != 0) {
        // Ticks for one full turn, as SPEED counts tenths of a pixel: 1600 columns at speed 20
        // take 800 ticks. The lower bound of 1 keeps the modulo below from dividing by zero when
        // the speed is more than ten times the width.
        const long long wrap = std::max<long long>(1, 10LL * picture_->width() / std::abs(speed));
        x = start_ + (total_ % wrap) * speed / 10;
    }
    double wave = 0.0;
    if (period > 0)
        wave = std::sin(2.0 * std::numbers::pi * static_cast<double>(total_ % period) / period);
    // The sine lies between -1 and 1, so the offset runs from 0 to twice the amplitude, downwards
    // from the base row.
    const int y = start_ + static_cast<int>(amplitude_ + wave * amplitude_);
    // Left of column 0 the picture continues from its right edge.
    const long long width = picture_->width();
    const int xi = static_cast<int>(((x % width) + width) % width);
    // drawn_ forces the first draw, since the initial 0, 0 could equal the first position. After
    // that an unchanged position costs no copying.
    if (drawn_ && xi == lastX_ && y == lastY_) return;
    drawn_ = true;
    lastX_ = xi;
    lastY_ = y;
    drawWindow(*dest, xi, y);
    invalidateAll();
}

SwayScrollEffect::SwayScrollEffect(const EffectContext& context, EffectParameters parameters,
                                   Kind kind)
    : ScreenEffect(context, std::move(parameters)), kind_(kind) {}

void SwayScrollEffect::takePictures() {
    const StageComposition* c = context_.newestComposition ? context_.newestComposition() : nullptr;
    // Own copies: the composition goes at the next stage change.
    if (c && c->bgPicture() && c->bgPicture()->is32()) {
        auto copy = std::make_unique<Surface>();
        if (copy->CopyFrom(*c->bgPicture())) bg_ = std::move(copy);
        bgColumn_ = c->bgWindowX();
        bgRow_ = c->bgWindowY();
    }
    if (!bg_) {
        bg_ = solidPicture(0x00FF00);
        bgColumn_ = bgRow_ = 0;
    }
    if (c && !c->placedStands().empty()) {
        // The placed name is reduced to its file name, which is also the key Stage::preload uses
        // for the cache. Without a cache, or when it yields nothing, the picture is loaded
        // directly.
        const std::string file = StandName::parse(c->placedStands().front()).file;
        SharedPicture picture;
        if (context_.stCache) picture = context_.stCache->getOrLoad(file, AlphaMode::Keep);
        if (!picture) picture = loadPicture(PictureKind::Standing, file);
        if (picture && picture->is32()) {
            auto copy = std::make_unique<Surface>();
            if (copy->CopyFrom(*picture)) stand_ = std::move(copy);
        }
    }
    if (!stand_) stand_ = solidPicture(0x0000FF);
    // The first column shown is half the stand's width, or 0 where stand positions mean the left
    // edge: a stand 400 wide starts at column 200.
    standOrigin_ = context_.standXIsLeftEdge || !stand_ ? 0 : stand_->width() / 2;
    standOffset_ = standOrigin_;
}

bool SwayScrollEffect::paused() const {
    if (kind_ != Kind::Pausing) return false;
    constexpr std::string_view kPause = "wscroll2pause";
    return (context_.gameVariables && context_.gameVariables->Has(kPause)) ||
           (context_.systemVariables && context_.systemVariables->Has(kPause));
}

// Turns the distance into a window position on a foreground part larger than the screen. The
// absolute sine swings out and back twice per period: with 200 spare columns and a period of 400,
// the window is at 200 for distance 100, at 0 for 200 and at 200 again for 300.
void SwayScrollEffect::sway(int part, int period, long long distance) {
    if (period <= 0 || !context_.newestComposition) return;
    const StageComposition* c = context_.newestComposition();
    const Surface* fg = c ? c->foregroundPicture(part) : nullptr;
    if (!fg) return;
    const int extraX = std::max(fg->width() - kWidth, 0);
    const int extraY = std::max(fg->height() - kHeight, 0);
    const double wave = std::sin(2.0 * std::numbers::pi * static_cast<double>(distance) / period);
    fgX_[part] = static_cast<int>(std::abs(wave * extraX));
    fgY_[part] = static_cast<int>(std::abs(wave * extraY));
    if (context_.moveForeground) context_.moveForeground(part, fgX_[part], fgY_[part]);
}

void SwayScrollEffect::update(std::uint32_t tick) {
    Surface* dest = target();
    if (!dest) return;
    const int elapsed = timer_.due(tick, drawInterval());
    // A pause only moves the timer on: no time passes for the scroll.
    if (elapsed == 0 || paused()) return;
    if (!bg_) takePictures();
    total_ += elapsed;
    const int speed = kind_ == Kind::Pausing ? parameters_.speed : parameters_.param;
    const long long distance = speed * total_ / 10;
    // Waits for a change of at least two columns. lastDistance_ stays as it is meanwhile, so small
    // steps add up instead of being lost.
    if (std::llabs(distance - lastDistance_) < 2) return;
    // The background moves one column for every five of the stand.
    pending_ += distance - lastDistance_;
    lastDistance_ = distance;
    bgColumn_ = static_cast<int>((bgColumn_ + pending_ / 5) % bg_->width());
    // The remainder is carried over: a pending 12 moves the background 2 columns and keeps 2.
    // Division and modulo both round toward zero, so this holds for leftward scrolling too.
    pending_ %= 5;
    if (bgColumn_ < 0) bgColumn_ += bg_->width();
    standOffset_ = static_cast<int>((standOrigin_ + distance) % stand_->width());
    if (standOffset_ < 0) standOffset_ += stand_->width();

    const int row = std::max(std::min(bgRow_, bg_->height() - kHeight), 0);
    // A background lower than the screen leaves the bottom rows uncovered, and the stand blended
    // there in the last pass would show through.
    if (bg_->height() - row < kHeight) dest->Clear();
    copyWrapped(*dest, *bg_, bgColumn_, row, 0, Blend::Opaque);
    // The stand stands on the bottom edge; a taller one shows its lowest rows.
    const int standTop = std::max(stand_->height() - kHeight, 0);
    // A stand 700 rows high is read from row 100 and drawn at the top; one of 450 is read from row
    // 0 and drawn from row 150.
    copyWrapped(*dest, *stand_, standOffset_, standTop, std::max(kHeight - stand_->height(), 0),
                Blend::Alpha);
    invalidateAll();

    // During a stage change the panorama goes on, but the foreground is not moved.
    if (stageChanging()) return;
    sway(0, parameters_.count, distance);
    if (kind_ == Kind::TwoForegrounds)
        sway(1, parameters_.speed > 0 ? parameters_.speed : parameters_.count, distance);
}

} // namespace quilla
