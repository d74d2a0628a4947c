#pragma once

// Playing a game rest by rest, as the real main loop rests, for the tests
// that check what the loop may sleep through.
#include "core/RestTicks.h"
#include "game/GamePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quilla::test {

// The screen, every fourth pixel of every fourth row: enough to see any
// frame of the wait mark.
inline std::vector<std::uint32_t> screen(GamePlay& play) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4)
            pixels.push_back(play.pixel(x, y));
    return pixels;
}

struct Rests {
    RestTicks longest = 0;
    int changes = 0; // rests at whose end the screen had changed
};

// Plays until `tick` rest by rest, as the loop rests, and checks that nothing
// changes on screen before the tick a rest ends at.
inline Rests restAsTheLoopDoes(GamePlay& play, std::uint32_t until) {
    Rests rests;
    auto shown = screen(play);
    while (play.now() < until && !play.ended()) {
        const std::uint32_t tick = play.now();
        const RestTicks rest = play.program().restTicks();
        EXPECT_GE(rest, 1u);
        EXPECT_LE(rest, 20u) << "the pointer check comes at least every 200 ms";
        rests.longest = std::max(rests.longest, rest);
        for (std::uint32_t t = 1; t < rest && t < 20; ++t) {
            play.runUntil(tick + t);
            if (screen(play) != shown) {
                ADD_FAILURE() << "the screen changed " << t << " ticks into a rest of " << rest
                              << " at tick " << tick;
                return rests;
            }
        }
        // Bounded, so that a rest without end fails above instead of hanging.
        play.runUntil(tick + std::clamp<RestTicks>(rest, 1, 20));
        auto now = screen(play);
        rests.changes += now != shown;
        shown = std::move(now);
    }
    return rests;
}

} // namespace quilla::test
