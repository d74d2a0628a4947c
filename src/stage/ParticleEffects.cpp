/*
 * Draws snow, petals, rain and fireflies as moving particles on the effect layer. Each update
 * first calls beginFrame, which decides whether a frame is due, how many ticks to move by and how
 * strong the overall fade is; a result of 0 means draw nothing. The effect then clears or dims the
 * surface, moves and paints its particles, gives those that left or expired a new birth, and
 * invalidates both old and new places. Flake positions are fixed-point, with 65536 to the pixel.
 */
#include "stage/ParticleEffects.h"

#include "media/layer/LayerList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace quilla {

namespace {

constexpr int kSnowFlakes = 50;
constexpr int kRainDrops = 200;
// Snow and Sakura add up to 50 rectangles an update; they wait while the
// changed-rectangle list has less room than that.
constexpr int kSnowRectangles = 50;

// Loads the small, medium and large picture of a set. One that fails to load stays null, and
// particles of that size are then not painted.
ParticlePictures loadSizes(std::string_view prefix,
                           const std::function<std::unique_ptr<Surface>(std::string_view)>& load) {
    ParticlePictures p;
    const char* suffixes[3] = {"S.png", "M.png", "L.png"};
    for (int i = 0; i < 3; ++i)
        p.size[i] = load(std::string(prefix) + suffixes[i]);
    return p;
}

// Paints `picture` with its alpha scaled by `opacity` (0 to 256) and returns
// the rectangle it covers on the screen.
Rect paint(Surface& dest, const Surface* picture, int x, int y, int opacity) {
    if (!picture || opacity <= 0) return {};
    dest.BlendWithOpacity(*picture, picture->bounds(), x, y, opacity);
    return Rect{x, y, x + picture->width(), y + picture->height()}.intersect(dest.bounds());
}

// Every pixel loses 0x30 of alpha; those with less become transparent. Left
// behind by moving flakes, this draws their trails.
void fadeTrails(Surface& s) {
    for (int y = 0; y < s.height(); ++y) {
        std::uint32_t* row = s.row32(y);
        for (int x = 0; x < s.width(); ++x) {
            const std::uint32_t a = row[x] >> 24;
            // The subtraction cannot borrow into the colours because alpha is at least 0x30 here.
            // A full alpha of 255 goes 207, 159, 111, 63, 15 and then 0, so a trail lasts six
            // updates.
            row[x] = a < 0x30 ? row[x] & 0x00FFFFFFu : row[x] - 0x30000000u;
        }
    }
}

int overlayChannel(int m, int l) {
    // The overlay blend: m below 128 darkens, otherwise it lightens. With l = 128, m = 64 gives 64
    // and m = 200 gives 201.
    const int v = m < 128 ? 2 * m * l / 255 : 2 * (m + l - m * l / 255) - 255;
    return std::clamp(v, 0, 255);
}

// The screen position of a flake: its fixed-point place less the margin
// flakes are born in.
int screenX(const Flake& f) {
    // Stored x 0..899 becomes screen x -50..849, so flakes can enter from outside the visible
    // area.
    return static_cast<int>(f.x / 65536) - 50;
}
int screenY(const Flake& f) {
    return static_cast<int>(f.y / 65536) - 30;
}

} // namespace

// ---- pace and fade ----------------------------------------------------------

int ParticleEffect::beginFrame(std::uint32_t tick, int fadeDivisor) {
    if (isFinished() || !target()) return 0;
    const int interval = drawInterval();
    int elapsed = timer_.due(tick, interval);
    if (elapsed == 0) return 0;
    // Kept before the cap below, because rain chooses its step from the real time passed.
    rawElapsed_ = elapsed;
    // A long pause (a dialog, a load) must not throw the particles far.
    if (elapsed > 20) elapsed = std::max(interval, 1);
    total_ += elapsed;
    if (fadeOutRequested()) {
        // Both fades speed up, because the running total is added each time and not just the new
        // ticks. With divisor 16, an update at a fade total of 64 takes off 4, and one at 128
        // takes off 8.
        fadeTotal_ += elapsed;
        fadeLevel_ -= fadeTotal_ / fadeDivisor;
        if (fadeLevel_ <= 0) {
            fadeLevel_ = 0;
            setFinished();
            return 0;
        }
    } else {
        fadeLevel_ = std::min(fadeLevel_ + total_ / fadeDivisor, 256);
    }
    return elapsed;
}

// ---- Snow, SnowH, Sakura ----------------------------------------------------

SnowEffect::SnowEffect(const EffectContext& context, EffectParameters parameters, Kind kind)
    : ParticleEffect(context, std::move(parameters)), kind_(kind) {
    pictures_ = loadSizes(
        "snow", [this](std::string_view n) { return loadPicture(PictureKind::System, n); });
    if (kind_ == Kind::Sakura)
        overlay_ = loadPicture(PictureKind::System, "snowOverlay.png", AlphaMode::Strip);
    flakes_.resize(kSnowFlakes);
    // The first flakes are scattered over the whole area, so the screen does not fill from the
    // edge.
    for (Flake& f : flakes_)
        birth(f, false);
}

std::string_view SnowEffect::name() const {
    switch (kind_) {
    case Kind::SnowH:
        return "SnowH";
    case Kind::Sakura:
        return "Sakura";
    default:
        return "Snow";
    }
}

void SnowEffect::birth(Flake& f, bool atEdge) {
    // Falling flakes start anywhere in x 0..899 and y 0..659, reborn at the
    // top; blowing ones in the same area, reborn at the left edge.
    const bool blowing = kind_ == Kind::SnowH;
    if (blowing) {
        f.y = static_cast<std::int64_t>(rand() % 660) << 16;
        f.x = atEdge ? 0 : static_cast<std::int64_t>(rand() % 900) << 16;
    } else {
        f.x = static_cast<std::int64_t>(rand() % 900) << 16;
        f.y = atEdge ? 0 : static_cast<std::int64_t>(rand() % 660) << 16;
    }
    // If rand() gives 0 to 0x7FFF, speeds run from a quarter of a pixel to about 1.25 pixels a
    // tick, and the sign test below turns about half the drifts round. Slower flakes get the
    // smaller pictures, which makes them look farther away.
    f.speed = 2 * rand() + 0x4000;
    f.drift = rand() % 8192;
    if (rand() > 0x3FFF) f.drift = -f.drift;
    f.size = f.speed <= 0x4FFF ? 0 : f.speed <= 0x9FFF ? 1 : 2;
    f.alpha = 255;
}

void SnowEffect::paintOverlay(Surface& dest, const Surface& flake, int x, int y) const {
    if (!overlay_) return;
    const Rect area = Rect{x, y, x + flake.width(), y + flake.height()}.intersect(dest.bounds());
    for (int sy = area.top; sy < area.bottom; ++sy) {
        const std::uint32_t* src = flake.row32(sy - y);
        std::uint32_t* out = dest.row32(sy);
        for (int sx = area.left; sx < area.right; ++sx) {
            const std::uint32_t l = src[sx - x];
            const std::uint32_t a = l >> 24;
            if (a == 0) continue;
            // The overlay is read at the screen position, not the flake's own, so a moving flake
            // passes over a picture that stands still.
            const std::uint32_t m = overlay_->GetPixelRaw(sx, sy);
            std::uint32_t v = a << 24;
            for (int shift = 0; shift < 24; shift += 8)
                v |= static_cast<std::uint32_t>(
                         overlayChannel((m >> shift) & 0xFF, (l >> shift) & 0xFF))
                     << shift;
            // Replaces the pixel, with the flake's own alpha, instead of blending; where flakes
            // overlap, the later one wins.
            out[sx] = v;
        }
    }
}

void SnowEffect::update(std::uint32_t tick) {
    // Tested before beginFrame, so an update that waits leaves the timer and the fade as they
    // were.
    if (const LayerList* layers = context_.layers;
        layers && layers->Region() && layers->FreeRectangles() < kSnowRectangles)
        return;
    const int e = beginFrame(tick, 16);
    if (e == 0) return;
    Surface& dest = *target();
    dest.Clear();
    const bool blowing = kind_ == Kind::SnowH;
    for (Flake& f : flakes_) {
        const Rect old = f.drawn;
        (blowing ? f.x : f.y) += static_cast<std::int64_t>(e) * f.speed;
        (blowing ? f.y : f.x) += static_cast<std::int64_t>(e) * f.drift;
        // Only the edge the flakes move towards is tested; one that drifts out sideways travels on
        // until it passes that edge.
        if (blowing ? screenX(f) > kWidth : screenY(f) > kHeight) birth(f, true);
        const Surface* picture = pictures_.size[f.size].get();
        const int x = screenX(f), y = screenY(f);
        f.drawn = {};
        if (picture) {
            if (kind_ == Kind::Sakura) {
                paintOverlay(dest, *picture, x, y);
                f.drawn = Rect{x, y, x + picture->width(), y + picture->height()}.intersect(
                    dest.bounds());
            } else {
                f.drawn = paint(dest, picture, x, y, fadeLevel());
            }
        }
        // One united rectangle per flake keeps an update within the 50 that the test at the top
        // made sure of.
        invalidate(old.unite(f.drawn));
    }
}

// ---- Snow2, Snow2H, Snow2HR ---------------------------------------------------

Snow2Effect::Snow2Effect(const EffectContext& context, EffectParameters parameters, Kind kind)
    : ParticleEffect(context, std::move(parameters)), kind_(kind) {
    target_ = particleCount(parameters_.count);
    speed_ = speedMagnitude(parameters_.speed);
    // The sign of SPEED selects the look: zero or more leaves trails, negative clears the surface
    // for every frame.
    trails_ = parameters_.speed >= 0;
    pictures_ = loadSizes(parameters_.file, [this](std::string_view n) {
        return loadPicture(PictureKind::System, n);
    });
    flakes_.resize(static_cast<std::size_t>(target_));
    for (Flake& f : flakes_)
        birth(f, false, 255);
}

std::string_view Snow2Effect::name() const {
    switch (kind_) {
    case Kind::Blowing:
        return "Snow2H";
    case Kind::BlowingMirrored:
        return "Snow2HR";
    default:
        return "Snow2";
    }
}

// Only records the new target. update then adds one flake at a time, or drops surplus ones as they
// leave the screen, so the change is gradual.
bool Snow2Effect::setTargetCount(int count) {
    target_ = particleCount(count);
    parameters_.count = count;
    return true;
}

void Snow2Effect::birth(Flake& f, bool atEdge, int alpha) {
    const int base = speed_ * 256;
    // Flakes start anywhere in x 0..899 and y 0..659; reborn ones come in
    // from just above the top (falling) or left of the left edge (blowing).
    const auto along = [&](int range) {
        // Reborn flakes start 0 to 29 pixels further back, at screen y -30 to -59 when falling, so
        // they do not come in as one line.
        return atEdge ? -(static_cast<std::int64_t>(rand() % 30) << 16)
                      : static_cast<std::int64_t>(rand() % range) << 16;
    };
    if (blowing()) {
        f.y = static_cast<std::int64_t>(rand() % 660) << 16;
        f.x = along(900);
    } else {
        f.x = static_cast<std::int64_t>(rand() % 900) << 16;
        f.y = along(660);
    }
    f.speed = base + rand() % 65536;
    // A SPEED of 0 makes base 0, and the test avoids a remainder by zero.
    f.drift = base > 0 ? rand() % base : 0;
    if (rand() > 0x3FFF) f.drift = -f.drift;
    // If rand() gives 0 to 0x7FFF, about half the flakes are small, a sixth medium and a third
    // large.
    f.size = f.speed < base + 0x4000 ? 0 : f.speed < base + 21845 ? 1 : 2;
    f.alpha = alpha;
}

void Snow2Effect::update(std::uint32_t tick) {
    const int e = beginFrame(tick, 16);
    if (e == 0) return;
    Surface& dest = *target();
    if (trails_)
        fadeTrails(dest);
    else
        dest.Clear();
    if (alive() < target_) {
        flakes_.emplace_back();
        // A flake added while running may appear in mid-screen, so it starts at alpha 0 and grows
        // in.
        birth(flakes_.back(), false, 0);
    }
    // The growth quickens with running time: after 1024 ticks alpha rises by 4 an update.
    const int grow = std::max(total() / 256, 1);
    std::vector<Rect> drawn;
    for (std::size_t i = 0; i < flakes_.size();) {
        Flake& f = flakes_[i];
        (blowing() ? f.x : f.y) += static_cast<std::int64_t>(e) * f.speed;
        (blowing() ? f.y : f.x) += static_cast<std::int64_t>(e) * f.drift;
        if (blowing() ? screenX(f) > kWidth : screenY(f) > kHeight) {
            if (alive() > target_) {
                // The next flake moves into index i, so the loop goes on without counting up.
                flakes_.erase(flakes_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            birth(f, true, 255);
        }
        if (f.alpha < 255) f.alpha = std::min(f.alpha + grow, 255);
        if (const Surface* picture = pictures_.size[f.size].get()) {
            int x = screenX(f), y = screenY(f);
            if (kind_ == Kind::BlowingMirrored) {
                // Turns the place about the screen's centre, so flakes that move right in their
                // own coordinates cross the screen to the left.
                x = kWidth - picture->width() - x;
                y = kHeight - picture->height() - y;
            }
            // Scales to the 0 to 256 that paint expects: alpha 255 at fade level 256 gives exactly
            // 256.
            const Rect r = paint(dest, picture, x, y, f.alpha * fadeLevel() / 255);
            if (!r.empty()) drawn.push_back(r);
        }
        ++i;
    }
    if (trails_) {
        invalidateAll(); // every old pixel fades a little
    } else {
        for (const Rect& r : lastDrawn_)
            invalidate(r);
        for (const Rect& r : drawn)
            invalidate(r);
    }
    lastDrawn_ = std::move(drawn);
}

// ---- Rain, RainH --------------------------------------------------------------

RainEffect::RainEffect(const EffectContext& context, EffectParameters parameters, bool horizontal)
    : ParticleEffect(context, std::move(parameters)), horizontal_(horizontal) {
    drops_.resize(kRainDrops);
    for (Drop& d : drops_)
        birth(d, false);
}

void RainEffect::birth(Drop& d, bool atEdge) {
    const int across = rand() % 900 - 100;
    const int along = atEdge ? 0 : rand() % kHeight;
    const int length = rand() % 200 + 30;
    // length is at least 30, so the divisor is at least 3. The slant stays below a tenth of the
    // length, which keeps streaks close to the direction of fall.
    const int slant = rand() % (length / 10);
    if (horizontal_) {
        d.x = along;
        d.y = across;
        d.dx = length;
        d.dy = slant;
    } else {
        d.x = across;
        d.y = along;
        d.dy = length;
        d.dx = slant;
    }
    // The fade is fixed at birth: a base of 100 born at fade level 128 stays at 50 until the drop
    // is born again.
    d.brightness = (rand() % 128 + 32) * fadeLevel() / 256;
}

void RainEffect::update(std::uint32_t tick) {
    const int e = beginFrame(tick, 4);
    if (e == 0) return;
    Surface& dest = *target();
    dest.Clear();
    std::vector<Rect> drawn;
    for (const Drop& d : drops_) {
        const int x1 = d.x + d.dx, y1 = d.y + d.dy;
        const auto inside = [](int x, int y) {
            return x >= 0 && x <= kWidth && y >= 0 && y <= kHeight;
        };
        // A streak is drawn only when both its ends are on the screen; it is not cut at the edge.
        if (!inside(d.x, d.y) || !inside(x1, y1)) continue;
        // Bresenham from (x, y) to (x1, y1).
        int x = d.x, y = d.y;
        const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        // err decides which axis advances. From (0,0) to (3,1) it starts at 2, and the points are
        // (0,0), (1,0), (2,1), (3,1).
        int err = dx + dy;
        for (;;) {
            dest.SetPixel(x, y, 0xFFEBEB, d.brightness);
            if (x == x1 && y == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        drawn.push_back(
            {std::min(d.x, x1), std::min(d.y, y1), std::max(d.x, x1) + 1, std::max(d.y, y1) + 1});
    }
    for (const Rect& r : lastDrawn_)
        invalidate(r);
    for (const Rect& r : drawn)
        invalidate(r);
    lastDrawn_ = std::move(drawn);

    const int raw = rawElapsed();
    if (raw <= 50) {
        // Drops jump by whole multiples of their own streak, so longer ones fall faster and each
        // keeps its slope. A streak 100 long moves 200, or 400 when 25 to 50 ticks have passed.
        // After a longer gap all are scattered anew.
        const int step = raw < 25 ? 2 : 4;
        for (Drop& d : drops_) {
            d.x += d.dx * step;
            d.y += d.dy * step;
            // dx and dy are never negative, so drops can leave only at the right or the bottom.
            if (d.x >= kWidth || d.y >= kHeight) birth(d, true);
        }
    } else {
        for (Drop& d : drops_)
            birth(d, false);
    }
}

// ---- Firefly ------------------------------------------------------------------

FireflyEffect::FireflyEffect(const EffectContext& context, EffectParameters parameters)
    : ParticleEffect(context, std::move(parameters)) {
    target_ = particleCount(parameters_.count);
    // No flies are made here; update adds one at a time until the target is reached.
    life_ = std::max(speedMagnitude(parameters_.speed), 1);
    pictures_ = loadSizes(parameters_.file, [this](std::string_view n) {
        return loadPicture(PictureKind::System, n);
    });
}

bool FireflyEffect::setTargetCount(int count) {
    target_ = particleCount(count);
    parameters_.count = count;
    return true;
}

void FireflyEffect::birth(Fly& fly, int averageLife) {
    const int s = std::max(averageLife, 1);
    for (int i = 0; i < 7; ++i) {
        // Control points reach 400 pixels beyond the sides and 300 beyond top and bottom, so a
        // path may wander off the screen and return.
        fly.px[static_cast<std::size_t>(i)] = rand() % 1600 - 400;
        fly.py[static_cast<std::size_t>(i)] = rand() % 1200 - 300;
    }
    fly.size = rand() % 3;
    // Spreads the lifetime around the average: 100 gives 50 to 149 ticks. It is at least 1 because
    // update divides by it.
    fly.lifetime = std::max(rand() % s + s - s / 2, 1);
    fly.age = 0;
}

// A Bezier curve of degree six: t = 0 gives the first point, t = 1 the last, and the points
// between only pull the path towards them. At t = 0.5 the middle point weighs 20/64.
std::array<int, 2> FireflyEffect::curvePoint(const std::array<int, 7>& px,
                                             const std::array<int, 7>& py, double t) {
    static constexpr double kBinomial[7] = {1, 6, 15, 20, 15, 6, 1};
    double x = 0, y = 0;
    for (int i = 0; i < 7; ++i) {
        const double w = kBinomial[i] * std::pow(t, i) * std::pow(1.0 - t, 6 - i);
        x += w * px[static_cast<std::size_t>(i)];
        y += w * py[static_cast<std::size_t>(i)];
    }
    return {static_cast<int>(x), static_cast<int>(y)};
}

// Brightens over the first quarter of the life and dims over the last: t = 0.1 gives 100, the
// middle 255, and t = 0.875 gives 125.
int FireflyEffect::brightness(double t) {
    if (t < 0.255) return static_cast<int>(1000 * t);
    if (t > 0.755) return static_cast<int>(1000 * (1 - t));
    return 255;
}

void FireflyEffect::update(std::uint32_t tick) {
    const int e = beginFrame(tick, 16);
    if (e == 0) return;
    Surface& dest = *target();
    dest.Clear();
    if (alive() < target_) {
        flies_.emplace_back();
        birth(flies_.back(), life_);
    }
    std::vector<Rect> drawn;
    for (Fly& fly : flies_) {
        fly.age += e;
        const double t = static_cast<double>(fly.age) / fly.lifetime;
        if (t >= 1.0) {
            // The fly's own last lifetime becomes the new average, so lifetimes wander away from
            // the initial setting. The reborn fly is first painted on the next frame.
            birth(fly, fly.lifetime);
            continue;
        }
        const auto [x, y] = curvePoint(fly.px, fly.py, t);
        const Rect r = paint(dest, pictures_.size[static_cast<std::size_t>(fly.size)].get(), x, y,
                             brightness(t) * fadeLevel() / 255);
        if (!r.empty()) drawn.push_back(r);
    }
    for (const Rect& r : lastDrawn_)
        invalidate(r);
    for (const Rect& r : drawn)
        invalidate(r);
    lastDrawn_ = std::move(drawn);
}

} // namespace quilla
