#include "stage/ScrollEffects.h"

#include "script/Command.h"
#include "stage/StageComposition.h"

#include <cmath>
#include <numbers>

namespace quilla {

WScrollEffect::WScrollEffect(const EffectContext& context, EffectParameters parameters)
    : ScreenEffect(context, std::move(parameters)) {
    preparePicture();
}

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
    const int n = args::toInt(number, 0);
    start_ = n < 0 || n >= picture_->width() ? 0 : n;
    amplitude_ = std::abs((picture_->height() - kHeight) / 2);
}

void WScrollEffect::drawWindow(Surface& dest, int x, int y) const {
    const Surface& p = *picture_;
    const int w = p.width();
    if (w <= 0) return;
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
    // A speed of 0 or less stands still; a period of 0 or less does not bob.
    long long x = start_;
    if (speed > 0) {
        const long long wrap = std::max<long long>(1, 10LL * picture_->width() / speed);
        x = start_ + (total_ % wrap) * speed / 10;
    }
    double wave = 0.0;
    if (period > 0)
        wave = std::sin(2.0 * std::numbers::pi * static_cast<double>(total_ % period) / period);
    const int y = start_ + static_cast<int>(amplitude_ + wave * amplitude_);
    const int xi = static_cast<int>(x % picture_->width());
    if (drawn_ && xi == lastX_ && y == lastY_) return;
    drawn_ = true;
    lastX_ = xi;
    lastY_ = y;
    drawWindow(*dest, xi, y);
    invalidateAll();
}

} // namespace quilla
