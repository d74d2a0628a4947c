// The sound system decoding synchronously: mixed output checked sample by
// sample against a straight decode of the same files.
#include "SoundFixtures.h"

#include "media/sound/LevelMeter.h"
#include "media/sound/SoundName.h"
#include "media/sound/VolumeTable.h"

#include <gtest/gtest.h>

namespace quilla::test {
namespace {

constexpr int kRate = 44100;
using Looping = SoundSystem::Looping;
using Notice = SoundSystem::Notice;

struct Track {
    std::string ogg;
    Pcm pcm; // the reference decode, stereo
};

// Vorbis is lossy, so tests compare with the decoded samples and not with the tone that went in.
// The frame count must survive encoding exactly, because loop points and end positions are
// computed from it.
Track stereoTrack(int frames, double seed) {
    Track t;
    t.ogg = encodeOgg(makeTone(frames, 2, kRate, seed), 2, kRate);
    int channels = 0;
    t.pcm = decodeOgg(t.ogg, &channels);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(t.pcm.size(), static_cast<std::size_t>(frames) * 2);
    return t;
}

// Frames [from, to) of a stereo reference.
Pcm frames(const Pcm& p, std::size_t from, std::size_t to) {
    // Two samples make a frame, hence the doubling; `to` may be at most the number of frames in
    // `p`.
    return Pcm(p.begin() + 2 * from, p.begin() + 2 * to);
}

// Whether `out` (from frame 0) repeats `first` and then `loop` for as long as
// it lasts; reports the first frame that differs.
::testing::AssertionResult repeats(const Pcm& out, const Pcm& first, const Pcm& loop) {
    // The expected signal grows by whole laps until it covers `out`, and the surplus is ignored.
    // An empty `loop` is allowed only if `first` is at least as long as `out`; otherwise this loop
    // would not end.
    Pcm expected = first;
    while (expected.size() < out.size())
        expected.insert(expected.end(), loop.begin(), loop.end());
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "frame " << i / 2 << (i % 2 ? " right" : " left") << ": " << out[i]
                   << " != " << expected[i];
    return ::testing::AssertionSuccess();
}

// A start at or past the end of the buffer counts as silent, so callers must pull enough frames
// for the check to mean something.
bool silent(const Pcm& p, std::size_t fromFrame = 0) {
    for (std::size_t i = 2 * fromFrame; i < p.size(); ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(SoundSystem, PlaysOnceExactlyThenEndsAndIsReaped) {
    const Track t = stereoTrack(30000, 1.0);
    SoundRig rig({{"a.ogg", t.ogg}});
    const int place = rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Once, 100, 0, nullptr);
    ASSERT_EQ(place, 0);

    // 80 ticks of 441 frames run 5280 frames past the end of the sound, which leaves a tail to
    // check for silence.
    const Pcm out = rig.run(80); // 35280 frames
    EXPECT_TRUE(repeats(frames(out, 0, 30000), t.pcm, {}));
    EXPECT_TRUE(silent(out, 30000));

    // The channel ended when its last sample was mixed.
    ASSERT_TRUE(rig.sound->Channel(place)->Finished());
    EXPECT_EQ(rig.sound->Channel(place)->Error(), kSoundOk);
    std::vector<int> ended;
    // A finished channel keeps its place, and can still be queried, until Reap reports it and
    // frees the place.
    rig.sound->Reap([&](int p) { ended.push_back(p); });
    EXPECT_EQ(ended, std::vector<int>{place});
    EXPECT_FALSE(rig.sound->Exists(place));
    EXPECT_NE(rig.traceText.find("sound\tstart\t0\ta.ogg"), std::string::npos);
    EXPECT_NE(rig.traceText.find("sound\tend\t0\ta.ogg"), std::string::npos);
}

TEST(SoundSystem, VolumeAndPanScaleEachSide) {
    const Track t = stereoTrack(4000, 1.3);
    struct Case {
        int volume, pan;
    };
    // Each case gets a rig of its own, so playback starts at frame 0 and output frame i matches
    // reference frame i.
    for (const Case c : {Case{50, 0}, Case{100, -100}, Case{100, 100}, Case{30, 50}}) {
        SoundRig rig({{"a.ogg", t.ogg}});
        ASSERT_GE(rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Once, c.volume, c.pan, nullptr),
                  0);
        const Pcm out = rig.mix(4000);
        const int level = volume::centibels(c.volume);
        const int pan = volume::panUnits(c.pan);
        // Volume and pan are both attenuations in centibels, so they are added before the one
        // conversion to a gain. At volume 100 and pan -100 the left side gets -10000, a gain of 0,
        // while the right side keeps 65536 and its samples unchanged.
        const std::int32_t gl = volume::gainQ16(level + volume::leftAttenuation(pan));
        const std::int32_t gr = volume::gainQ16(level + volume::rightAttenuation(pan));
        for (std::size_t i = 0; i < 4000; ++i) {
            ASSERT_EQ(left(out, i), scaled(left(t.pcm, i), gl))
                << c.volume << "/" << c.pan << " @" << i;
            ASSERT_EQ(right(out, i), scaled(right(t.pcm, i), gr))
                << c.volume << "/" << c.pan << " @" << i;
        }
    }
}

TEST(SoundSystem, EffectSuffixVolume50PanMinus100AtBase80PlaysAt40OnTheRight) {
    const Track t = stereoTrack(3000, 0.7);
    SoundRig rig({{"se.ogg", t.ogg}});
    // The suffix is a percentage of the base volume: 50 percent of 80 is 40. Pan -100 leaves only
    // the right side.
    const SoundName n = SoundName::split("se.ogg[50,-100]", 80);
    ASSERT_EQ(n.volume, 40);
    // The rate passed here is 22050 although the file is encoded at 44100. The checks below still
    // expect one output frame per source frame, so the argument must not cause resampling.
    ASSERT_GE(rig.sound->Play(5, n.entry, 22050, 2, Looping::Once, n.volume, n.pan, nullptr), 0);
    const Pcm out = rig.mix(3000);
    const std::int32_t g40 = volume::gainQ16(volume::centibels(40));
    // Without this flag a reference that is silent on the right would satisfy every comparison.
    bool anyRight = false;
    for (std::size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(left(out, i), 0) << i;
        ASSERT_EQ(right(out, i), scaled(right(t.pcm, i), g40)) << i;
        anyRight = anyRight || right(out, i) != 0;
    }
    EXPECT_TRUE(anyRight);
}

TEST(SoundSystem, LoopEndZeroLoopsTheWholeFileSampleExact) {
    const Track t = stereoTrack(9000, 1.1);
    // A stored end of 0 stands for the end of the file, so these points describe the whole sound.
    SoundRig rig({{"m.ogg", t.ogg}, {"m.saf", safBytes(0, 0)}});
    ASSERT_GE(rig.sound->Play(5, "m.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr), 0);
    EXPECT_TRUE(repeats(rig.run(100), t.pcm, t.pcm)); // about 4.9 laps
}

TEST(SoundSystem, LoopPointsJumpSampleExactAcrossTheSeam) {
    const Track t = stereoTrack(20000, 0.9);
    // Loop [5000, 15000), and a loop file with damaged points: whole file.
    SoundRig rig({{"m.ogg", t.ogg},
                  {"m.saf", safBytes(15000, 5000)},
                  {"w.ogg", t.ogg},
                  {"w.saf", safBytes(25000, 5000)}});
    // The end point is exclusive: frames 0 to 14999 play once, then 5000 to 14999 repeat. 120
    // ticks are 52920 frames, which crosses the seam at 15000, 25000, 35000 and 45000.
    ASSERT_EQ(rig.sound->Play(5, "m.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr), 0);
    EXPECT_TRUE(repeats(rig.run(120), frames(t.pcm, 0, 15000), frames(t.pcm, 5000, 15000)));

    // The first sound would go on looping and be mixed into the next output, so it has to stop
    // before "w.ogg" is checked. That file's end of 25000 lies beyond its 20000 frames, which
    // makes both of its points invalid.
    rig.sound->StopAll(Notice::Silent);
    ASSERT_GE(rig.sound->Play(5, "w.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr), 0);
    EXPECT_TRUE(repeats(rig.run(120), t.pcm, t.pcm));
}

TEST(SoundSystem, IntroThenLoopPlaysTheSecondFileWithItsOwnLoopPoints) {
    const Track intro = stereoTrack(7000, 1.0);
    const Track loop = stereoTrack(12000, 1.7);
    SoundRig rig(
        {{"intro.ogg", intro.ogg}, {"loop.ogg", loop.ogg}, {"loop.saf", safBytes(10000, 2000)}});
    // The colon joins an intro, played once, to the sound that loops; the loop points come from
    // the side file of the second name.
    ASSERT_GE(rig.sound->Play(5, "intro.ogg:loop.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr),
              0);
    // The opening part is the 7000 intro frames plus the second file from its frame 0 to its loop
    // end, 17000 in all. After that laps of 8000 frames follow, and 150 ticks (66150 frames) hold
    // about six of them.
    Pcm first = intro.pcm;
    const Pcm lap1 = frames(loop.pcm, 0, 10000);
    first.insert(first.end(), lap1.begin(), lap1.end());
    EXPECT_TRUE(repeats(rig.run(150), first, frames(loop.pcm, 2000, 10000)));
}

TEST(SoundSystem, EleventhSoundIsRefusedAndPlacesAreHandedOutInTurn) {
    const Track t = stereoTrack(5000, 1.0);
    SoundRig rig({{"a.ogg", t.ogg}});
    for (int i = 0; i < SoundSystem::kPlaces; ++i)
        EXPECT_EQ(rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Repeat, 10, 0, nullptr), i);
    EXPECT_EQ(rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Repeat, 10, 0, nullptr), -1);

    // Ten looping channels sum with saturation, never wrapping around.
    const Pcm loud = rig.mix(2000);
    for (std::size_t i = 0; i < loud.size(); ++i) {
        // Each channel is scaled and cut to an integer before the sum, so the expected value is
        // ten times the scaled sample. At a gain of 6554 a sample of 105 becomes 10 and the sum
        // 100; scaling the sum of 1050 instead would give 105.
        const std::int32_t one = scaled(t.pcm[i], volume::gainQ16(volume::centibels(10)));
        ASSERT_EQ(loud[i], std::clamp<std::int32_t>(10 * one, -32768, 32767)) << i;
    }

    // The stopped channel still holds place 3 until Reap has run. Since the other places are all
    // busy, the next sound can only get 3.
    rig.sound->Stop(3, Notice::Keep);
    std::vector<int> ended;
    rig.sound->Reap([&](int p) { ended.push_back(p); });
    EXPECT_EQ(ended, std::vector<int>{3}); // a stop that keeps notice is still reported
    EXPECT_EQ(rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Repeat, 10, 0, nullptr), 3);
}

TEST(SoundSystem, MissingOrDamagedSounds) {
    SoundRig rig({{"bad.ogg", std::string(5000, 'x')}});
    // A name missing from the archive and a slot without a source are both refused before a place
    // is taken, which the busy count confirms.
    EXPECT_EQ(rig.sound->Play(5, "none.ogg", 44100, 2, Looping::Once, 100, 0, nullptr), -1);
    EXPECT_EQ(rig.sound->Play(4, "bad.ogg", 44100, 2, Looping::Once, 100, 0, nullptr), -1);
    EXPECT_EQ(rig.sound->BusyPlaces(), 0);

    // A damaged file takes a place, ends at once with error 2 and is reported.
    const int place = rig.sound->Play(5, "bad.ogg", 44100, 2, Looping::Once, 100, 0, nullptr);
    ASSERT_GE(place, 0);
    EXPECT_TRUE(rig.sound->Channel(place)->Finished());
    EXPECT_EQ(rig.sound->Channel(place)->Error(), kSoundDecodeFailed);
    EXPECT_TRUE(silent(rig.mix(1000)));
    int reported = -1;
    rig.sound->Reap([&](int p) { reported = p; });
    EXPECT_EQ(reported, place);
}

TEST(SoundSystem, NoDeviceRefusesEveryPlayWithoutBlocking) {
    const Track t = stereoTrack(2000, 1.0);
    // Without a device nothing pulls samples, so a decoding thread could wait for room in its ring
    // with no one to make any. Play must therefore refuse at once, in this mode too.
    SoundRig rig({{"a.ogg", t.ogg}}, Decoding::Threaded, /*device=*/false);
    EXPECT_FALSE(rig.sound->HasDevice());
    EXPECT_EQ(rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Once, 100, 0, nullptr), -1);
    EXPECT_EQ(rig.sound->PlayFadeIn(5, "a.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr, 2, 1),
              -1);
    EXPECT_EQ(rig.sound->Position(0), -1);
}

TEST(SoundSystem, FadeOutDuringFadeInStopsAtSilence) {
    const Track t = stereoTrack(40000, 1.0);
    SoundRig rig({{"a.ogg", t.ogg}});
    // The last two arguments are ticks per step and percent per step: 10 percent each tick,
    // starting from 0.
    const int place =
        rig.sound->PlayFadeIn(5, "a.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr, 1, 10);
    ASSERT_GE(place, 0);
    const SoundChannel* c = rig.sound->Channel(place);
    EXPECT_EQ(c->State(), SoundState::FadingIn);
    EXPECT_EQ(c->Volume(), 0);
    rig.run(4); // one step per tick
    EXPECT_EQ(c->Volume(), 40);

    // The fade-out starts from the current 40 and not from the target of 100. Three ticks bring it
    // to 10 and the fourth to 0, so two more ticks are enough to stop it.
    EXPECT_TRUE(rig.sound->FadeOut(place, 1, 10));
    EXPECT_EQ(c->State(), SoundState::FadingOut);
    rig.run(3);
    EXPECT_EQ(c->Volume(), 10);
    EXPECT_FALSE(c->Finished());
    rig.run(2);
    EXPECT_TRUE(c->Finished());
    EXPECT_EQ(c->Volume(), 0);
    EXPECT_EQ(c->State(), SoundState::Stopped);
    // The channel is still read after it has stopped; this works because its place is not given
    // back before Reap.
    EXPECT_TRUE(silent(rig.run(3)));
    int reported = -1;
    rig.sound->Reap([&](int p) { reported = p; });
    EXPECT_EQ(reported, place);
}

TEST(SoundSystem, FadeToRetunesWithoutRestarting) {
    const Track t = stereoTrack(30000, 1.0);
    SoundRig rig({{"m.ogg", t.ogg}});
    const int place = rig.sound->Play(5, "m.ogg", 44100, 2, Looping::Repeat, 60, 0, nullptr);
    const Pcm before = rig.run(10); // 4410 frames at 60
    // The last argument is the number of ticks per percent. Going from 60 to 50 takes 10 steps of
    // 2 ticks, so the fade is over after 20 of the 30 ticks.
    rig.sound->FadeTo(place, 50, 2);
    const Pcm during = rig.run(30);
    EXPECT_EQ(rig.sound->Channel(place)->Volume(), 50); // one percent every 2 ticks
    EXPECT_EQ(rig.sound->Channel(place)->State(), SoundState::Playing);

    // The first tick after the fade began still plays at 60; the sound goes
    // on from where it was, each tick at the volume its step left.
    const std::size_t tick = SoundSystem::kFramesPerTick;
    const std::int32_t g60 = volume::gainQ16(volume::centibels(60));
    const std::int32_t g50 = volume::gainQ16(volume::centibels(50));
    for (std::size_t i = 0; i < tick; ++i)
        ASSERT_EQ(left(during, i), scaled(left(t.pcm, 4410 + i), g60)) << i;
    // Starts at tick 25, clear of the last volume step around tick 20.
    for (std::size_t i = 25 * tick; i < 30 * tick; ++i)
        ASSERT_EQ(left(during, i), scaled(left(t.pcm, 4410 + i), g50)) << i;
    EXPECT_EQ(before.size(), 2 * 4410u);
}

TEST(SoundSystem, SilentStopEndsAtOnceAndIsNotReported) {
    const Track t = stereoTrack(20000, 1.0);
    SoundRig rig({{"a.ogg", t.ogg}});
    const int place = rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr);
    rig.run(2);
    // A silent stop frees the channel without a report to Reap, and the trace shows "stop" where a
    // sound that ran out shows "end".
    rig.sound->Stop(place, Notice::Silent);
    EXPECT_TRUE(silent(rig.run(2)));
    bool reported = false;
    rig.sound->Reap([&](int) { reported = true; });
    EXPECT_FALSE(reported);
    EXPECT_NE(rig.traceText.find("sound\tstop\t0\ta.ogg"), std::string::npos);
    EXPECT_EQ(rig.traceText.find("sound\tend"), std::string::npos);
}

TEST(SoundSystem, SilenceAndRestoreTheMasterVolume) {
    const Track t = stereoTrack(20000, 1.0);
    SoundRig rig({{"a.ogg", t.ogg}});
    rig.sound->SetMasterVolume(-602);
    ASSERT_GE(rig.sound->Play(5, "a.ogg", 44100, 2, Looping::Repeat, 100, 0, nullptr), 0);
    const Pcm half = rig.mix(500);
    EXPECT_EQ(left(half, 100), scaled(left(t.pcm, 100), volume::gainQ16(-602)));

    // If the second call saved the current volume again, it would remember -10000 in place of
    // -602, and Restore would bring back silence.
    rig.sound->Silence();
    rig.sound->Silence(); // already silent: the remembered volume stays
    EXPECT_EQ(rig.sound->MasterVolume(), -10000);
    EXPECT_EQ(rig.sound->RememberedVolume(), -602);
    EXPECT_TRUE(silent(rig.mix(500)));
    rig.sound->Restore();
    rig.sound->Restore();
    EXPECT_EQ(rig.sound->MasterVolume(), -602);
    const Pcm back = rig.mix(500);
    // The sound keeps moving while the master is silent: two pulls of 500 frames came before this
    // one, so its frame 10 is reference frame 1010.
    EXPECT_EQ(left(back, 10), scaled(left(t.pcm, 1010), volume::gainQ16(-602)));
}

TEST(SoundSystem, LevelMeterAveragesEachSegmentAndKeepsRawSamples) {
    // A mono voice: 8192 bytes are 4096 samples.
    const Pcm tone = makeTone(20000, 1, kRate, 1.0);
    const std::string ogg = encodeOgg(tone, 1, kRate);
    const Pcm ref = decodeOgg(ogg);
    SoundRig rig({{"v.ogg", ogg}});
    LevelMeter meter(10000);
    // Copying is switched on before Play because the meter is already fed while the sound is being
    // started.
    meter.EnableCopy(true);
    ASSERT_GE(rig.sound->Play(5, "v.ogg", 44100, 1, Looping::Once, 100, 0, &meter), 0);
    const Pcm out = rig.mix(100);
    // The voice (40000 bytes) is shorter than the ring, so all of it was
    // written before playback started: four full segments.
    ASSERT_EQ(meter.Count(), 4u);
    long long sum = 0;
    // The level is that of the latest full segment, the fourth, which covers samples 12288 to
    // 16383; the average of the absolute values drops its fraction.
    for (std::size_t i = 3 * 4096; i < 4 * 4096; ++i)
        sum += std::abs(static_cast<int>(ref[i]));
    EXPECT_EQ(meter.Level(), static_cast<int>(sum / 4096));
    EXPECT_TRUE(meter.HasNewLevel());
    // The ring holds the newest bytes, wrapping at its capacity.
    EXPECT_EQ(meter.TotalWritten(), 40000u);
    // 40000 is a multiple of the capacity of 10000, so the position is back at 0 and the ring
    // holds bytes 30000 to 39999. Position 9998 is then the very last sample, 19999.
    EXPECT_EQ(meter.WritePosition(), 0u);
    for (std::size_t at : {std::size_t{0}, std::size_t{9998}}) {
        // Byte 30000 + at of the sound sits at ring position `at`.
        const auto sample =
            static_cast<std::int16_t>(meter.Ring()[at] | (meter.Ring()[at + 1] << 8));
        EXPECT_EQ(sample, ref[(30000 + at) / 2]) << at;
    }
    // Mono plays on both sides.
    EXPECT_EQ(left(out, 50), ref[50]);
    EXPECT_EQ(right(out, 50), ref[50]);

    rig.run(60);
    EXPECT_EQ(meter.Level(), 0); // the end delivers one more level of 0
    EXPECT_FALSE(meter.HasNewLevel());
}

TEST(SoundSystem, ResamplesAnEffectAt22050ToTwiceTheFrames) {
    const Pcm tone = makeTone(4000, 1, 22050, 0.5);
    const std::string ogg = encodeOgg(tone, 1, 22050);
    const Pcm ref = decodeOgg(ogg);
    SoundRig rig({{"s.ogg", ogg}});
    ASSERT_GE(rig.sound->Play(5, "s.ogg", 22050, 1, Looping::Once, 100, 0, nullptr), 0);
    const Pcm out = rig.run(30);
    // Even output frames are source frames; odd ones lie half way between.
    for (std::size_t i = 0; i + 1 < 4000; ++i) {
        ASSERT_EQ(left(out, 2 * i), ref[i]) << i;
        ASSERT_EQ(left(out, 2 * i + 1), ref[i] + (ref[i + 1] - ref[i]) / 2) << i;
    }
    EXPECT_TRUE(silent(out, 8001));
}

TEST(SoundSystem, TwoRunsProduceTheSameSamples) {
    const Track intro = stereoTrack(6000, 1.0);
    const Track loop = stereoTrack(9000, 1.4);
    // Every run builds a new rig, so nothing carries over but the encoded tracks. The fade-in
    // takes 32 ticks (16 steps of 5 percent) and the effect starts at tick 20, so the two overlap;
    // the fade-out at 3 percent per tick ends within the last 40.
    auto runOnce = [&] {
        SoundRig rig({{"i.ogg", intro.ogg}, {"l.ogg", loop.ogg}, {"se.ogg", intro.ogg}});
        const int music = rig.sound->PlayFadeIn(5, "i.ogg:l.ogg", 44100, 2, Looping::Repeat, 80, 20,
                                                nullptr, 2, 5);
        Pcm out = rig.run(20);
        (void)rig.sound->Play(5, "se.ogg", 22050, 2, Looping::Once, 70, -40, nullptr);
        const Pcm more = rig.run(40);
        out.insert(out.end(), more.begin(), more.end());
        rig.sound->FadeOut(music, 1, 3);
        const Pcm tail = rig.run(40);
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    const Pcm a = runOnce();
    // Two silent runs would be equal as well, so the comparison counts only if something was
    // heard.
    EXPECT_FALSE(silent(a));
    EXPECT_EQ(a, runOnce());
}

} // namespace
} // namespace quilla::test
