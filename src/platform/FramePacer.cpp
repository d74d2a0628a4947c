#include "platform/FramePacer.h"

namespace quilla::platform {

void FramePacer::setRefresh(int refreshHz, bool vsync) {
    using namespace std::chrono;
    const int hz = refreshHz > 0 ? refreshHz : 60;
    period_ = duration_cast<Clock::duration>(nanoseconds(1'000'000'000LL / hz));
    // The renderer's own wait lands on the blank; a quarter of a period early
    // is still the same blank, a little late would be the next one.
    if (vsync)
        period_ = period_ * 3 / 4;
}

FramePacer::Clock::duration FramePacer::untilDue(Clock::time_point now) const {
    if (due(now))
        return Clock::duration::zero();
    return last_ + period_ - now;
}

void FramePacer::shown(Clock::time_point now) {
    // Keep to the refresh grid when a picture was waiting for its turn, so
    // that a steady stream of pictures is shown at an even rate; after a
    // pause the grid starts afresh from this picture.
    if (shown_ && now - last_ < period_ * 2)
        last_ += period_;
    else
        last_ = now;
    if (last_ > now)
        last_ = now;
    shown_ = true;
}

} // namespace quilla::platform
