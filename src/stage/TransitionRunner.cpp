/*
 * Runs one stage transition at a time. start() borrows the two pictures and the output and resets
 * the run state; each step() then turns the clock into a progress number and stepMethod() hands it
 * to the drawing method. The block patterns and the rule wipe work from the span between the
 * previous and the present progress, the others from the present value alone. A method that is
 * through returns end(), which goes through finish(): the new picture is copied whole and the
 * borrowed pointers are dropped. The rule picture outlives the run and serves later ones.
 */
#include "stage/TransitionRunner.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quilla {

using transition::CellTable;

TransitionRunner::TransitionRunner() : isa_(blend::bestIsa()) {}

TransitionRunner::~TransitionRunner() = default;

// The rule methods look the picture up at every step, so clearing it during a rule fade or rule
// wipe makes the next drawn step end the run.
void TransitionRunner::clearRule() {
    rule_.Free();
}

bool TransitionRunner::setRule(const Surface& picture) {
    if (!picture.valid()) return false;
    const int bytes = picture.bytesPerPixel();
    // A 16-bit picture's channel layout is not known here, so it cannot be
    // read as grey.
    if (bytes != 1 && bytes != 3 && bytes != 4) return false;
    // Work goes on in local surfaces and rule_ is replaced last, so a failed Create leaves the
    // previous rule picture in place.
    Surface grey;
    if (!grey.Create(picture.width(), picture.height(), 8)) return false;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = picture.row(y);
        std::uint8_t* out = grey.row(y);
        if (bytes == 1) {
            std::memcpy(out, in, std::size_t(picture.width()));
            continue;
        }
        // Blue, green and red are the first three bytes of a pixel at 24 and
        // at 32 bits; a grey rule picture has them equal anyway.
        for (int x = 0; x < picture.width(); ++x, in += bytes)
            out[x] = std::uint8_t((unsigned(in[0]) + in[1] + in[2]) / 3);
    }
    Surface rule;
    if (grey.width() == kScreenWidth && grey.height() == kScreenHeight) {
        rule = std::move(grey);
    } else {
        if (!rule.Create(kScreenWidth, kScreenHeight, 8)) return false;
        rule.StretchWhole(grey);
    }
    // Stored inverted: the fades and the wipe then reach the picture's dark
    // areas first.
    rule.Invert();
    rule_ = std::move(rule);
    return true;
}

bool TransitionRunner::start(int method, int speed, const Surface* from, const Surface* to,
                             Surface* output, int drawInterval, Random* random) {
    // Every check comes before the first assignment, so a refused call changes nothing. The size
    // test matters because the row kernels and the final copy write to the output at the pictures'
    // own coordinates.
    if (!from || !to || !output) return false;
    if (!from->is32() || !to->is32() || !output->is32()) return false;
    if (output->width() < from->width() || output->height() < from->height() ||
        output->width() < to->width() || output->height() < to->height())
        return false;
    // A run still in progress is simply replaced: its new picture is not written out first.
    method_ = method;
    speed_ = speed;
    old_ = from;
    new_ = to;
    output_ = output;
    drawInterval_ = drawInterval;
    random_ = random;
    work_.reset();
    cells_.reset();
    drawn_ = false;
    lastDrawTick_ = 0;
    progress_ = 0;
    previousProgress_ = 0;
    running_ = true;
    finished_ = false;
    return true;
}

TransitionStep TransitionRunner::step(std::uint32_t clock, std::uint32_t now, bool finishNow) {
    if (!running_) return TransitionStep::Idle;
    // No speed means no progress ever, and an unknown method has nothing to
    // draw: both show the new picture at their first step.
    if (speed_ <= 0 || method_ < 0 || method_ >= kMethods) {
        finish();
        return TransitionStep::Ended;
    }
    // Clock 50 at speed 20 gives progress 100. The product is formed in 64 bits and capped, so a
    // very long run stays at the top instead of wrapping back to a small progress.
    const std::uint64_t wide = std::uint64_t(clock) * std::uint64_t(speed_) / 10u;
    const unsigned target = unsigned(std::min<std::uint64_t>(wide, UINT_MAX));
    if (!finishNow) {
        // Drawing is throttled to one step per drawInterval ticks; unsigned
        // subtraction keeps the distance right across a wrap of the clock.
        if (drawn_ && std::int64_t(std::uint32_t(now - lastDrawTick_)) < drawInterval_)
            return TransitionStep::Waiting;
        // Set before the progress check, so a step that finds no progress restarts the throttle
        // too.
        drawn_ = true;
        lastDrawTick_ = now;
        if (!finished_ && target == progress_) return TransitionStep::Waiting;
    }
    previousProgress_ = progress_;
    progress_ = target;
    if (finishNow) {
        finish();
        return TransitionStep::Ended;
    }
    return stepMethod() ? TransitionStep::Drew : TransitionStep::Ended;
}

// Calling this again is harmless: the pointers are null by then and finished_ is set. The copy has
// to come before they are cleared.
void TransitionRunner::finish() {
    running_ = false;
    if (!finished_ && new_ && output_) {
        (void)output_->Copy(*new_, 0, 0);
        finished_ = true;
    }
    work_.reset();
    cells_.reset();
    // The borrowed pictures are not touched again until the next start.
    old_ = nullptr;
    new_ = nullptr;
    output_ = nullptr;
}

bool TransitionRunner::end() {
    finish();
    return false;
}

bool TransitionRunner::stepMethod() {
    if (finished_) return end();
    switch (method_) {
    case 0:
        return crossFade();
    case 1:
        return ruleFade();
    case 2:
        return zoom();
    case 14:
        return growTopLeft();
    case 15:
        return pushBottomRight();
    case 16:
        return growDownwards();
    case 17:
        return growRightwards();
    case 18:
        return ruleWipe();
    default:
        if (method_ >= 3 && method_ <= 13) return blocks(method_ - 3);
        return end();
    }
}

// Reads the borrowed pictures, so it must run before end() clears them. Output outside this area
// keeps its content until the final copy.
Rect TransitionRunner::commonArea() const {
    return {0, 0, std::min(old_->width(), new_->width()), std::min(old_->height(), new_->height())};
}

// Progress is the weight itself. Even 255 falls short of the target (from 0 to 255 it gives 255 x
// 255 >> 8 = 254), so the exact new picture comes only from the copy in end().
bool TransitionRunner::crossFade() {
    if (progress_ >= 256) return end();
    const Rect area = commonArea();
    for (int y = 0; y < area.bottom; ++y)
        transition::crossFadeRow(isa_, output_->row32(y), old_->row32(y), new_->row32(y),
                                 area.right, int(progress_));
    return true;
}

// High rule bytes lead. At progress 300 the offset is 44, so a byte of 100 has weight 144 while
// one of 255 is already held at 255; a byte of 0 starts to move only at progress 257.
bool TransitionRunner::ruleFade() {
    if (progress_ >= 512 || !hasRule()) return end();
    const Rect area = commonArea().intersect(rule_.bounds());
    const int offset = int(progress_) - 256;
    for (int y = 0; y < area.bottom; ++y)
        transition::ruleFadeRow(isa_, output_->row32(y), old_->row32(y), new_->row32(y),
                                rule_.row(y), area.right, offset);
    return true;
}

bool TransitionRunner::zoom() {
    if (progress_ > 399) return end();
    if (!work_) {
        work_ = std::make_unique<Surface>();
        if (!work_->CopyFrom(*old_)) return end();
    }
    // The old picture zooms in over the first 200 units, then the new one
    // zooms out; the output trails towards each frame by halving the gap.
    const bool zoomingIn = progress_ < 200;
    // Runs 0 to 199 and back to 0, so the change of pictures at progress 200 happens at the
    // strongest zoom.
    const int i = zoomingIn ? int(progress_) : 399 - int(progress_);
    const Surface& source = zoomingIn ? *old_ : *new_;
    const double factor = transition::zoomFactor(i);
    const int W = std::min(work_->width(), source.width());
    const int H = std::min(work_->height(), source.height());
    if (factor <= 1.0) {
        (void)work_->Copy(source, Rect{0, 0, W, H}, 0, 0);
    } else {
        // The centred part of the source that fills the frame: at factor 100 an 800 x 600 picture
        // shows only 8 x 6 pixels, from (396, 297).
        const int w = std::max(1, int(double(W) / factor));
        const int h = std::max(1, int(double(H) / factor));
        const int left = (W - w) / 2, top = (H - h) / 2;
        work_->Stretch(source, Rect{left, top, left + w, top + h}, Rect{0, 0, W, H});
    }
    output_->AverageWith(*work_);
    return true;
}

bool TransitionRunner::blocks(int pattern) {
    using namespace transition;
    if (!cells_) cells_ = std::make_unique<CellTable>(blockStartValues(pattern, random_));
    const std::int64_t delta = std::int64_t(progress_) - std::int64_t(previousProgress_);
    // Set from the values before this step, so the step that draws the last squares still reports
    // a change and the following one ends the run.
    bool anyLeft = false;
    for (int k = 0; k < kCells; ++k) {
        int& v = (*cells_)[std::size_t(k)];
        if (v >= kCellDone) continue;
        anyLeft = true;
        // Held well inside int so that a long jump of the clock cannot wrap.
        const int next = int(std::clamp<std::int64_t>(v + delta, INT_MIN / 2, INT_MAX / 2));
        // Integer division truncates toward zero: a cell within 300 units
        // before its start already counts as stage 0.
        const int before = v / kCellStageUnits, after = next / kCellStageUnits;
        // Draws only when the stage changes. A cell going from -100 to 400 passes from stage 0 to
        // 1 and gets a 4 pixel square; one reaching 1500 gets 20 pixels. The square is always
        // copied from the cell's top left corner, so stages jumped over leave no gap.
        if (before >= 0 && before <= kCellStages && after != before) {
            const int side = 4 * std::min(after, kCellStages);
            const int x = (k % kCellColumns) * kCellSide, y = (k / kCellColumns) * kCellSide;
            const Rect square = Rect{x, y, x + side, y + side}.intersect(new_->bounds());
            if (side > 0 && !square.empty()) (void)output_->Copy(*new_, square, x, y);
        }
        v = next;
    }
    if (!anyLeft) return end();
    return true;
}

// The whole source is fitted into the clipped rectangle, so clipping squeezes the picture instead
// of cropping it.
void TransitionRunner::stretchInto(const Surface& source, const Rect& dest) {
    const Rect r = dest.intersect(output_->bounds());
    if (r.empty()) return;
    output_->Stretch(source, source.bounds(), r);
}

// At progress 400 the new picture fills 400 x 300. The limit is tested before the cast to int,
// which also keeps the multiplication small.
bool TransitionRunner::growTopLeft() {
    if (progress_ > unsigned(kScreenWidth)) return end();
    const int p = int(progress_);
    stretchInto(*new_, Rect{0, 0, p, p * kScreenHeight / kScreenWidth});
    return true;
}

// The new picture grows from the top left while the old one shrinks into the bottom right. At
// progress 200 they meet at (200, 150); the two remaining corners are filled so that nothing of
// the previous step shows there.
bool TransitionRunner::pushBottomRight() {
    if (progress_ > unsigned(kScreenWidth)) return end();
    const int p = int(progress_);
    const int q = p * kScreenHeight / kScreenWidth;
    stretchInto(*new_, Rect{0, 0, p, q});
    stretchInto(*old_, Rect{p, q, kScreenWidth, kScreenHeight});
    for (const Rect& band : {Rect{0, q, p, kScreenHeight}, Rect{p, 0, kScreenWidth, q}})
        if (!band.empty()) output_->FillRect(band, 0, 255);
    return true;
}

bool TransitionRunner::growDownwards() {
    if (progress_ > unsigned(kScreenHeight)) return end();
    stretchInto(*new_, Rect{0, 0, kScreenWidth, int(progress_)});
    return true;
}

bool TransitionRunner::growRightwards() {
    if (progress_ > unsigned(kScreenWidth)) return end();
    stretchInto(*new_, Rect{0, 0, int(progress_), kScreenHeight});
    return true;
}

// Copies the pixels whose rule byte lies between the previous and the present progress, low bytes
// first. The end test uses the previous value: a step from 200 to 260 must still draw bytes 200 to
// 255, and only the next one ends the run.
bool TransitionRunner::ruleWipe() {
    if (previousProgress_ > 255 || !hasRule()) return end();
    const Rect area = commonArea().intersect(rule_.bounds());
    for (int y = 0; y < area.bottom; ++y)
        transition::ruleWipeRow(output_->row32(y), new_->row32(y), rule_.row(y), area.right,
                                previousProgress_, progress_);
    return true;
}

} // namespace quilla
