// The standing-picture archive: two expressions for each of the six
// characters, with animation files carrying eye frames (one with its own
// blink sequence number), mouth frames for lip-sync and, for two of them, a
// looping sequence animation; "b_st_feldra1_akire.png" for the environment
// report's timing; and "bg_tree.png", a stand that is painted even while
// skipping.
#include "demo/AniFile.h"
#include "demo/Characters.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"

#include <cmath>
#include <string>

namespace quilla::demo {
namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 540;
constexpr int kHeadX = 170;
// The centre of the head. The hair, face, eyes and mouth are placed from it, but kEyes and kMouth
// are written out as numbers and must be changed along with it.
constexpr int kHeadY = 140;
// Where the eye and mouth frames sit inside the picture.
constexpr Rect kEyes = {120, 126, 220, 158};
constexpr Rect kMouth = {150, 168, 190, 190};

// Smile draws the eyes closed in each eye state, so its three eye frames look alike. Exasperated
// adds brows, which are left out while the eyes are closed.
enum class Expression { Normal, Smile, Exasperated };

// Eye states as the animation names them: 0 open, 1 half, 2 closed.
void drawEyes(Surface& s, int ox, int oy, const Character& c, int state, Expression e) {
    for (int side = -1; side <= 1; side += 2) {
        // ox and oy are the place of the target surface within the full picture. The left eye is
        // at (146, 142) in the picture and, with the corner of kEyes taken off, at (26, 16) in an
        // eye frame.
        const double x = kHeadX + side * 24 - ox, y = 142 - oy;
        if (state == 2 || e == Expression::Smile) {
            line(s, x - 10, y + 2, x + 10, y + 2, 3, rgb(60, 40, 40));
            continue;
        }
        const double h = state == 1 ? 5 : 10;
        for (int yy = -int(h); yy <= int(h); ++yy) {
            // The white is an ellipse built row by row: with h = 10, the row yy = 6 has half-width
            // 9 * 0.8 = 7.2. The max keeps rounding from handing sqrt a negative number.
            const double half = 9 * std::sqrt(std::max(0.0, 1.0 - double(yy * yy) / (h * h)));
            fillRect(s, {int(x - half), int(y + yy), int(x + half), int(y + yy + 1)},
                     rgb(255, 255, 255));
        }
        // The iris shrinks from radius 7 to 5 when the eye is half open, in keeping with the lower
        // white. The highlight has to follow it, or the iris would cover it.
        disc(s, x, y + 1, std::min(h, 7.0), c.eyes);
        disc(s, x - 2, y - 2, 2, rgb(255, 255, 255));
        line(s, x - 11, y - h - 1, x + 11, y - h - 1, 2.5, rgb(60, 40, 40));
        if (e == Expression::Exasperated)
            line(s, x - 11, y - h - 8, x + 9, y - h - 5 + side * 3, 2, rgb(90, 70, 60));
    }
}

// Mouth states as the animation names them: 0 closed, 1 half, 2 open.
void drawMouth(Surface& s, int ox, int oy, int state, Expression e) {
    const double x = kHeadX - ox, y = 178 - oy;
    if (state == 0) {
        if (e == Expression::Smile) {
            for (int k = -8; k <= 8; ++k)
                blendPixel(s, int(x + k), int(y + 2 - std::sqrt(64.0 - k * k) / 3),
                           rgb(150, 60, 60), 255);
        } else {
            line(s, x - 7, y, x + 7, y, 2, rgb(150, 60, 60));
        }
        return;
    }
    // The expression matters only for the closed mouth; half and open look the same in all of
    // them. The tongue spans y to y + h, inside the dark disc of radius h + 1.
    const double h = state == 1 ? 3 : 6;
    disc(s, x, y, h + 1, rgb(150, 50, 60));
    disc(s, x, y + h / 2, h / 2, rgb(230, 120, 130));
}

// Paints the figure from back to front but leaves out the eyes and the mouth. makeStand relies on
// this bare face as the background of its animation frames.
Surface standBase(const Character& c, Expression e) {
    Surface s = blank(kWidth, kHeight);
    // Hair behind, body, neck, face, fringe.
    disc(s, kHeadX, kHeadY - 6, 84, c.hair);
    fillRect(s, {kHeadX - 84, kHeadY - 6, kHeadX + 84, kHeadY + 150}, c.hair);
    triangle(s, kHeadX - 150, kHeight, kHeadX + 150, kHeight, kHeadX, kHeadY + 60, c.dress);
    fillRect(s, {kHeadX - 90, kHeadY + 150, kHeadX + 90, kHeight}, c.dress);
    // The neck goes over the dress and under the face, whose disc reaches down to y = 210 and
    // hides the neck's upper end at 190.
    fillRect(s, {kHeadX - 18, kHeadY + 50, kHeadX + 18, kHeadY + 95}, rgb(245, 215, 195));
    disc(s, kHeadX, kHeadY, 70, rgb(250, 225, 205));
    // Seven locks, 23 pixels apart, whose tips end at y = 130, 122 and 114 in turn so that the
    // fringe looks uneven.
    for (int k = 0; k < 7; ++k)
        triangle(s, kHeadX - 80 + k * 23, kHeadY - 70, kHeadX - 50 + k * 23, kHeadY - 70,
                 kHeadX - 62 + k * 23, kHeadY - 10 - (k % 3) * 8, c.hair);
    disc(s, kHeadX, kHeadY - 60, 62, c.hair);
    fillRect(s, {kHeadX - 70, kHeadY - 75, kHeadX + 70, kHeadY - 40}, c.hair);
    // Cheeks, and a ribbon in the dress colour.
    disc(s, kHeadX - 40, kHeadY + 22, 9, rgb(250, 170, 170), e == Expression::Smile ? 140 : 70);
    disc(s, kHeadX + 40, kHeadY + 22, 9, rgb(250, 170, 170), e == Expression::Smile ? 140 : 70);
    triangle(s, kHeadX, kHeadY + 110, kHeadX - 30, kHeadY + 95, kHeadX - 30, kHeadY + 125,
             mix(c.dress, rgb(255, 255, 255), 120));
    triangle(s, kHeadX, kHeadY + 110, kHeadX + 30, kHeadY + 95, kHeadX + 30, kHeadY + 125,
             mix(c.dress, rgb(255, 255, 255), 120));
    return s;
}

// Cuts r out of base, with its top left corner moved to (0, 0). A frame made this way carries the
// skin and hair behind it, so it can cover the eyes or mouth already in the picture.
Surface region(const Surface& base, const Rect& r) {
    Surface out = blank(r.width(), r.height());
    (void)out.Copy(base, r, 0, 0);
    return out;
}

// A picture and the bytes of its animation file, which add stores under the same stem.
struct Stand {
    Surface picture;
    std::string ani;
};

// Cuts the frames from the bare face first and gives the picture its own eyes and mouth last.
// blinkSequence may be null, which leaves the name of the open-eye frame without a number.
Stand makeStand(const Character& c, Expression e, bool sparkle, const char* blinkSequence) {
    Stand st;
    Surface base = standBase(c, e);
    AniFile ani;
    static constexpr const char* eyeKinds[3] = {"開き目", "中目", "閉じ目"};
    static constexpr const char* mouthKinds[3] = {"閉じ口", "中口", "開き口"};
    for (int state = 0; state < 3; ++state) {
        // Each state starts from a fresh cut; drawing on the previous frame would leave the open
        // eye showing behind the closed one.
        Surface frame = region(base, kEyes);
        drawEyes(frame, kEyes.left, kEyes.top, c, state, e);
        std::string kind = eyeKinds[state];
        // Only the open-eye frame carries the sequence number, as in "開き目 3".
        if (state == 0 && blinkSequence) kind += std::string(" ") + blinkSequence;
        ani.addFrame(c.name, kind, frame, kEyes.left, kEyes.top);
    }
    for (int state = 0; state < 3; ++state) {
        Surface frame = region(base, kMouth);
        drawMouth(frame, kMouth.left, kMouth.top, state, e);
        ani.addFrame(c.name, mouthKinds[state], frame, kMouth.left, kMouth.top);
    }
    if (sparkle) {
        // A hair ornament that twinkles: two frames and a hidden beat, looping.
        for (int f = 0; f < 2; ++f) {
            Surface star = blank(32, 32);
            const double r = f == 0 ? 14 : 9;
            line(star, 16, 16 - r, 16, 16 + r, 2, rgb(255, 250, 200));
            line(star, 16 - r, 16, 16 + r, 16, 2, rgb(255, 250, 200));
            glow(star, 16, 16, 10, rgb(255, 255, 255), 230);
            // Both stars have the same size and position, so the ornament twinkles in place. The
            // layer name and the names kiraA and kiraB must match those in the script below.
            ani.addFrame("髪飾り", f == 0 ? "kiraA" : "kiraB", star, kHeadX + 40, kHeadY - 90);
        }
        ani.addScript("髪飾り", "@;kiraA:25;kiraB:25;*:40;~");
    }
    // The still picture shows state 0, open eyes and a closed mouth, at full picture coordinates.
    // Doing this before the frames are cut would put these features into all of them.
    drawEyes(base, 0, 0, c, 0, e);
    drawMouth(base, 0, 0, 0, e);
    st.picture = std::move(base);
    st.ani = ani.bytes();
    return st;
}

Surface tree() {
    Surface s = blank(300, 560);
    fillRect(s, {135, 300, 165, 560}, rgb(80, 55, 40));
    // Four tiers widen downwards, from 120 pixels to the full 300. Each tip starts above the foot
    // of the tier before it, so no gap shows between them.
    for (int k = 0; k < 4; ++k)
        triangle(s, 150 - 60 - k * 30, 120 + k * 110, 150 + 60 + k * 30, 120 + k * 110, 150,
                 k * 100, rgb(30, 70, 50));
    return s;
}

void add(DemoArchives& archives, const std::string& stem, Stand st) {
    archives.add("st", stem + ".png", pngBytes(st.picture));
    archives.add("st", stem + ".ani", std::move(st.ani));
}

} // namespace

void addStandingPictures(DemoArchives& archives) {
    for (const Character& c : kCast) {
        const std::string stem = std::string("st_") + c.stem + "1_";
        // Oru blinks with her own sequence (3); Sawenn and Lirra carry a
        // twinkling ornament.
        const bool sparkle = std::string(c.stem) == "sawenn" || std::string(c.stem) == "lirra";
        // As a std::string the stem is compared by its text, where two char pointers would be
        // compared by address.
        const char* blink = std::string(c.stem) == "oru" ? "3" : nullptr;
        add(archives, stem + "normal", makeStand(c, Expression::Normal, sparkle, blink));
        add(archives, stem + "smile", makeStand(c, Expression::Smile, sparkle, blink));
    }
    // Picks the character by position, so the fifth entry of kCast has to stay the one this file
    // name stands for.
    add(archives, "b_st_feldra1_akire", makeStand(kCast[4], Expression::Exasperated, false, "1"));
    // The tree is a picture alone, with no animation file beside it.
    archives.add("st", "bg_tree.png", pngBytes(tree()));
}

} // namespace quilla::demo
