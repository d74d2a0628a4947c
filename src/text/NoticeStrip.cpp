/*
 * Slides pictures up from the bottom edge of the screen, holds them for a time and lets them sink
 * again. Show places each notice just below the screen, beside the one before it, and Advance
 * moves them all by the ticks passed since its last call. The next free x position returns to 0
 * once the strip is empty.
 */
#include "text/NoticeStrip.h"

#include "media/layer/LayerList.h"
#include "text/TextPictures.h"

#include <algorithm>

namespace quilla {

NoticeStrip::NoticeStrip(LayerList* layers, TextPictures* pictures)
    : layers_(layers), pictures_(pictures) {}

NoticeStrip::~NoticeStrip() = default;

bool NoticeStrip::Show(std::string_view picture, std::uint32_t duration) {
    // Held by pointer, so the layer and picture keep their addresses when the list grows or
    // shrinks.
    auto notice = std::make_unique<Notice>();
    if (!pictures_ || !pictures_->load(notice->picture, picture)) return false;
    const int width = notice->picture.width();
    // Notices stand side by side, starting again at the left edge when the
    // next would reach past the right one.
    if (nextX_ + width > kScreenWidth) nextX_ = 0;
    const int x = nextX_;
    nextX_ += width;
    notice->remaining = static_cast<int>(std::min<std::uint32_t>(duration, 0x7FFFFFFF));
    notice->x = x;
    notice->y = kScreenHeight;
    notice->layer.setMainSurface(&notice->picture);
    if (layers_) {
        (void)layers_->Add(notice->layer);
        layers_->SetZ(notice->layer, kZ);
        layers_->SetSurface(notice->layer, &notice->picture);
        layers_->SetPosition(notice->layer, x, kScreenHeight);
    }
    notices_.push_back(std::move(notice));
    return true;
}

void NoticeStrip::Advance(std::uint32_t now) {
    int elapsed = 1;
    if (advanced_) {
        if (now == lastTick_) return;
        // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFFE to 3 is 5 ticks.
        elapsed = static_cast<int>(std::min<std::uint32_t>(now - lastTick_, 0x7FFFFFFF));
    }
    advanced_ = true;
    lastTick_ = now;
    // Goes backwards so that erasing does not shift notices still to be visited.
    for (std::size_t n = notices_.size(); n-- > 0;) {
        Notice& notice = *notices_[n];
        if (notice.finished) {
            notices_.erase(notices_.begin() + static_cast<std::ptrdiff_t>(n));
            if (notices_.empty()) nextX_ = 0;
            continue;
        }
        // The time includes the rise. At 10 ticks a call, a notice 40 high with duration 100 is
        // fully up after four calls, starts down on the tenth, is finished on the thirteenth and
        // is removed on the fourteenth.
        notice.remaining -= elapsed;
        const int height = notice.picture.height();
        const int y = notice.y;
        int target;
        if (notice.remaining > 0) {
            target = std::max(kScreenHeight - height, y - elapsed);
        } else {
            target = std::min(kScreenHeight, y + elapsed);
            if (target >= kScreenHeight) notice.finished = true;
        }
        notice.y = target;
        if (layers_) layers_->SetPosition(notice.layer, notice.x, target);
    }
}

void NoticeStrip::RemoveAll() {
    notices_.clear();
    nextX_ = 0;
}

const Layer* NoticeStrip::layer(std::size_t i) const {
    return i < notices_.size() ? &notices_[i]->layer : nullptr;
}

} // namespace quilla
