// The program's mode: a decoding thread per channel, the mixer pulled from
// another thread at the device's pace.
#include "SoundFixtures.h"

#include "media/sound/OggDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quilla::test {
namespace {

using Looping = SoundSystem::Looping;

// Clearing the lowest bit of the index keeps the cut on a frame boundary: if the first non-zero
// sample is index 7, the right side of frame 3, the copy starts at 6. Without it left and right
// would swap. A buffer of zeros gives an empty result.
Pcm withoutLeadingSilence(const Pcm& p) {
    std::size_t i = 0;
    while (i < p.size() && p[i] == 0)
        ++i;
    return Pcm(p.begin() + static_cast<std::ptrdiff_t>(i & ~std::size_t{1}), p.end());
}

TEST(ThreadedChannel, PlaysTheWholeSoundAtTheDevicePace) {
    const std::string ogg = encodeOgg(makeTone(30000, 2, 44100, 1.0), 2, 44100);
    const Pcm ref = decodeOgg(ogg);
    SoundRig rig({{"a.ogg", ogg}}, Decoding::Threaded);
    const int place = rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Once, 100, 0, nullptr);
    ASSERT_GE(place, 0);
    EXPECT_EQ(rig.sound->Channel(place)->State(), SoundState::Playing);

    Pcm out;
    // 30000 frames need at least 69 pulls of 441; the limit of 500 ends the test if the channel
    // never finishes.
    for (int i = 0; i < 500 && !rig.sound->Channel(place)->Finished(); ++i) {
        const Pcm piece = rig.mix(441);
        out.insert(out.end(), piece.begin(), piece.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(rig.sound->Channel(place)->Finished());
    EXPECT_EQ(rig.sound->Channel(place)->TotalBytes(), ref.size() * 2);
    // The first pulls may come before the thread has delivered anything, and the tone itself
    // starts at zero, so both sides are trimmed before they are compared. A gap in the middle is
    // not trimmed and would fail.
    const Pcm played = withoutLeadingSilence(out);
    const Pcm expected = withoutLeadingSilence(ref);
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    int reported = -1;
    rig.sound->Reap([&](int p) { reported = p; });
    EXPECT_EQ(reported, place);
}

TEST(ThreadedChannel, StopEndsABlockedLoopingThreadPromptly) {
    const std::string ogg = encodeOgg(makeTone(60000, 2, 44100, 1.0), 2, 44100);
    SoundRig rig({{"m.ogg", ogg}}, Decoding::Threaded);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(rig.sound->Play(5, "m.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr), i);
    // Nothing pulls: the threads fill their rings and wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A thread waiting for room in its ring must be woken by the stop. The limit of two seconds
    // covers all three channels together.
    const auto before = std::chrono::steady_clock::now();
    rig.sound->StopAll(SoundSystem::Notice::Silent);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    // Silent stops free their places without a call to Reap.
    EXPECT_EQ(rig.sound->BusyPlaces(), 0);
}

TEST(OggDecoder, DamagedStreamsFailWithoutHanging) {
    const std::string ogg = encodeOgg(makeTone(20000, 2, 44100, 1.0), 2, 44100);
    std::atomic<bool> stop{false};
    std::uint8_t buffer[4096];
    // Truncated at many points, and with bytes flipped in the audio pages.
    for (std::size_t cut = 0; cut < ogg.size(); cut += ogg.size() / 23 + 1) {
        for (bool flip : {false, true}) {
            std::string bytes = ogg.substr(0, flip ? ogg.size() : cut);
            if (flip)
                for (std::size_t i = cut; i < bytes.size(); i += 97)
                    bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            OggDecoder d;
            LoopInfo loop;
            // Refusing to open is an accepted answer to damage.
            if (!d.OpenBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                             OggDecoder::Looping::Repeat, &loop))
                continue;
            // Looping: either it keeps delivering laps or it reports damage;
            // it never spins on empty reads (at most one at each jump).
            int emptyInARow = 0;
            // A healthy looping stream never ends by itself, so the number of reads is bounded.
            // 200 reads of up to 4096 bytes are enough for about ten laps of 80000 bytes, so the
            // jump back is exercised too.
            for (int i = 0; i < 200; ++i) {
                bool end = false;
                const int n = d.Decode(buffer, sizeof buffer, stop, end);
                if (n < 0) break;
                emptyInARow = n == 0 ? emptyInARow + 1 : 0;
                ASSERT_LE(emptyInARow, 1) << "cut " << cut << (flip ? " flipped" : "");
            }
        }
    }
}

} // namespace
} // namespace quilla::test
