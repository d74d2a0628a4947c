// The script's music, effect and voice commands, run by the interpreter
// against a sound system that decodes synchronously on a virtual device.
#include "ScriptHarness.h"
#include "media/sound/SoundFixtures.h"

#include "media/sound/LevelMeter.h"
#include "media/sound/VolumeTable.h"
#include "script/GameScene.h"
#include "script/GameSound.h"
#include "script/ScriptPool.h"
#include "script/SoundCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quilla {
namespace {

using test::Pcm;

// Frames per second of the test sounds, so a tone of kRate frames lasts one second.
constexpr int kRate = 44100;

struct Sounds {
    std::string music1, music2, effect, voice;
    Pcm effectPcm; // the effect decoded straight through
};

// Encoded once: every test plays the same few files.
const Sounds& sounds() {
    // Built on the first call and shared by every later one.
    static const Sounds s = [] {
        Sounds s;
        s.music1 = test::encodeOgg(test::makeTone(kRate, 2, kRate, 1.0), 2, kRate);
        s.music2 = test::encodeOgg(test::makeTone(kRate, 2, kRate, 1.5), 2, kRate);
        s.effect = test::encodeOgg(test::makeTone(8000, 2, kRate, 0.7), 2, kRate);
        // The reference against which the mixer's output is compared sample by sample.
        s.effectPcm = test::decodeOgg(s.effect);
        // Longer than the channel's ring holds, so that levels keep coming
        // while it plays.
        s.voice = test::encodeOgg(test::makeTone(3 * kRate, 1, kRate, 1.2), 1, kRate);
        return s;
    }();
    return s;
}

// A game whose archives hold the sounds, played by the program's assembly of
// a play with a sound system on the virtual device.
struct SoundGame {
    test::ScriptHarness h;
    // A reference into the harness, so clearing it clears the harness's own list. `h` has to be
    // declared before it.
    std::vector<int>& ended = h.soundsEnded; // places whose end the game was told of

    // The archives come first because addSound() takes its sources from the engine's archives at
    // that moment.
    SoundGame() {
        const Sounds& s = sounds();
        h.addArchives({
            {"bgm", {{"m1.ogg", s.music1}, {"m2.ogg", s.music2}}},
            {"se", {{"se.ogg", s.effect}}},
            {"voice",
             {{"or0001.ogg", s.voice},
              {"or-01.ogg", s.voice},
              {"orx-01.ogg", s.voice},
              {"sa0001.ogg", s.voice}}},
        });
        h.addSound();
    }

    GameRuntime& start(const std::string& script) { return h.start("main.sc", script); }

    // One main-loop pass: a tick, the game's step, a tick of output and the
    // reap that tells the game which sounds ended; the output.
    Pcm pass() {
        (void)h.pass();
        // Returned as a copy, since the next pass refills the harness's buffer.
        return h.output;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            pass();
    }
    // Pulls `frames` more frames from the mixer.
    Pcm mix(int frames) {
        // Two samples a frame, left and right. Only the mixer moves here: the clock, the script
        // and the reaping of ended sounds stand still.
        Pcm out(static_cast<std::size_t>(frames) * 2);
        system().Mix(out.data(), frames);
        return out;
    }
    // Passes until the command at `index` has executed.
    void runThrough(int index) {
        // Commands before `index` run on the way, waits included. The limit keeps a script that
        // never gets there from hanging the test.
        for (int i = 0; i < 10000 && h.runtime->currentIndex() <= index; ++i)
            pass();
        // A failure here leaves only this function; the calling test goes on.
        ASSERT_GT(h.runtime->currentIndex(), index);
    }

    GameSound& sound() { return h.gameSound(); }
    SoundSystem& system() { return *h.sound; }
    const SoundChannel* channel(int place) { return system().Channel(place); }
    int volumeAt(int place) {
        const SoundChannel* c = channel(place);
        // -1 for an empty place, so that it cannot be confused with a channel at volume 0.
        return c ? c->Volume() : -1;
    }
    // Counts the starts of sounds in every role since the game was built, by searching the whole
    // trace. A test that expects no restart compares this number.
    std::size_t starts() const {
        std::size_t n = 0;
        for (std::size_t at = h.traced.find("sound\tstart"); at != std::string::npos;
             at = h.traced.find("sound\tstart", at + 1))
            ++n;
        return n;
    }
};

bool stoppedOrGone(const SoundChannel* c) {
    // A stopped channel may still be waiting for the reap or be gone already, depending on the
    // passes made since.
    return c == nullptr || c->Finished();
}

TEST(SoundCommands, MissingAndNonNumericArgumentsTakeTheirDefaults) {
    struct BgmCase {
        const char* line;
        int fadeIn, fadeOut, volume;
    };
    // A missing fade or `*` gives 1, but a word that is no number gives 2. The volume is 100 in
    // both cases, and a negative number is taken as written.
    const BgmCase bgm[] = {
        {".playBGM m1.ogg", 1, 1, 100},       {".playBGM m1.ogg * * *", 1, 1, 100},
        {".playBGM m1.ogg x y z", 2, 2, 100}, {".playBGM m1.ogg 5 0 60", 5, 0, 60},
        {".playBGM m1.ogg -3 7", -3, 7, 100},
    };
    using L = GameSound::Looping;
    struct EffectCase {
        const char* line;
        L looping;
        int fadeIn, fadeOut;
    };
    // Here the fades default to 2 whether missing or not numeric. "true" and "t" repeat the sound;
    // "false", "1" and a missing argument play it once.
    const EffectCase effects[] = {
        {".playSE se.ogg", L::Once, 2, 2},       {".playSE se.ogg true 0 5", L::Repeat, 0, 5},
        {".playSE se.ogg false", L::Once, 2, 2}, {".playSE2 se.ogg t x y", L::Repeat, 2, 2},
        {".playSE2 se.ogg 1 *", L::Once, 2, 2},
    };
    // Each case is one line and so one command, which lets `index` below walk the pool in the
    // order of the tables. The test makes no passes; only the parsed arguments matter.
    std::string script;
    for (const auto& c : bgm)
        script += std::string(c.line) + "\n";
    for (const auto& c : effects)
        script += std::string(c.line) + "\n";

    SoundGame game;
    GameRuntime& rt = game.start(script);
    int index = 0;
    for (const auto& c : bgm) {
        const auto* command = dynamic_cast<const PlayBgmCommand*>(rt.pool()->Get(index++));
        ASSERT_NE(command, nullptr) << c.line;
        EXPECT_EQ(command->name(), "m1.ogg") << c.line;
        EXPECT_EQ(command->fadeIn(), c.fadeIn) << c.line;
        EXPECT_EQ(command->fadeOut(), c.fadeOut) << c.line;
        EXPECT_EQ(command->volume(), c.volume) << c.line;
    }
    for (const auto& c : effects) {
        const Command* command = rt.pool()->Get(index++);
        // Generic because the two effect commands are cast to different types. Its ASSERT leaves
        // only the lambda, so the remaining cases are still checked.
        auto check = [&](const auto* e) {
            ASSERT_NE(e, nullptr) << c.line;
            EXPECT_EQ(e->name(), "se.ogg") << c.line;
            EXPECT_EQ(e->looping(), c.looping) << c.line;
            EXPECT_EQ(e->fadeIn(), c.fadeIn) << c.line;
            EXPECT_EQ(e->fadeOut(), c.fadeOut) << c.line;
        };
        // ".playSE" is a prefix of ".playSE2", so the longer keyword is the one to test for.
        if (std::string_view(c.line).starts_with(".playSE2"))
            check(dynamic_cast<const PlaySe2Command*>(command));
        else
            check(dynamic_cast<const PlaySeCommand*>(command));
    }
}

TEST(SoundCommands, SameMusicKeepsPlayingAndFadesToANewPercentage) {
    SoundGame game;
    game.start(".playBGM m1.ogg 0\n"
               ".wait 20\n"
               ".playBGM m1.ogg 0 * 100\n"
               ".wait 20\n"
               ".playBGM m1.ogg 1 * 50\n"
               ".wait 200\n");
    game.runThrough(0);
    const int place = game.sound().musicPlace();
    ASSERT_GE(place, 0);
    // A fade-in of 0 starts at full volume.
    EXPECT_EQ(game.volumeAt(place), 100);
    EXPECT_EQ(game.starts(), 1u);

    game.ticks(10);
    // Taken before the second `.playBGM`, so a later position beyond it shows that the stream went
    // on instead of starting over.
    const std::int64_t before = game.system().Position(place);
    EXPECT_GT(game.h.clock.stopwatch(Stopwatch::Music), 5u);
    game.runThrough(2); // the same music at the same percentage
    EXPECT_EQ(game.sound().musicPlace(), place);
    EXPECT_EQ(game.starts(), 1u);
    EXPECT_GT(game.system().Position(place), before); // not restarted
    EXPECT_EQ(game.volumeAt(place), 100);
    EXPECT_LE(game.h.clock.stopwatch(Stopwatch::Music), 1u); // but the music clock restarts

    game.runThrough(4); // 50 %: one percent per tick
    game.ticks(10);
    EXPECT_EQ(game.sound().musicPlace(), place);
    // Ten ticks at one percent each take 100 down to 90, with two either way for the passes around
    // the command.
    EXPECT_GE(game.volumeAt(place), 88);
    EXPECT_LE(game.volumeAt(place), 92);
    // Seventy ticks are more than the 50 steps needed, so the fade has to stop at its target and
    // not run on to 30.
    game.ticks(60);
    EXPECT_EQ(game.volumeAt(place), 50);
    EXPECT_EQ(game.starts(), 1u);
    // The record holds the percentage asked for by the latest command, although the music itself
    // was never restarted.
    EXPECT_EQ(game.sound().record().music, "m1.ogg");
    EXPECT_EQ(game.sound().record().musicVolume, 50);
}

TEST(SoundCommands, NewMusicFadesInWhileTheOldOneFadesOutUnheard) {
    SoundGame game;
    game.start(".playBGM m1.ogg 0\n"
               ".wait 5\n"
               ".playBGM m2.ogg 3 2\n"
               ".wait 400\n");
    game.runThrough(0);
    const int old = game.sound().musicPlace();
    // The second `.playBGM` has a fade-in of 3 and a fade-out of 2. The old music fades at the
    // rate given by the new command, and both sound at once on separate places.
    game.runThrough(2);
    const int now = game.sound().musicPlace();
    ASSERT_GE(old, 0);
    ASSERT_GE(now, 0);
    ASSERT_NE(now, old);
    EXPECT_EQ(game.channel(now)->Name(), "m2.ogg");
    // With notification off, the end of the old music is not passed on to the game.
    EXPECT_FALSE(game.channel(old)->Notify());
    EXPECT_EQ(game.channel(old)->State(), SoundState::FadingOut);

    game.ticks(20); // new: +3 every 2 ticks; old: -1 every 2 ticks
    // Twenty ticks make ten steps: the new music is at 10 * 3 = 30, the old one at 100 - 10 = 90.
    EXPECT_NEAR(game.volumeAt(now), 30, 3);
    EXPECT_NEAR(game.volumeAt(old), 90, 2);

    // The old music needs 200 ticks to reach zero at one percent every 2 ticks; 270 have passed by
    // the end of this call.
    game.ticks(250);
    EXPECT_EQ(game.channel(old), nullptr); // ended and reaped...
    EXPECT_TRUE(std::find(game.ended.begin(), game.ended.end(), old) == game.ended.end());
    EXPECT_EQ(game.sound().musicPlace(), now); // ...without the game hearing of it
    EXPECT_EQ(game.volumeAt(now), 100);
    EXPECT_EQ(game.channel(now)->State(), SoundState::Playing);
}

TEST(SoundCommands, EmptyMusicNameFadesOrStopsTheMusic) {
    // A fade-out of 0 stops the music at once, while 3 lets it fade. The game's side looks the
    // same in both cases.
    for (const int fadeOut : {0, 3}) {
        SoundGame game;
        game.start(".playBGM m1.ogg 0\n.playBGM * 1 " + std::to_string(fadeOut) + "\n.wait 500\n");
        game.runThrough(0);
        const int place = game.sound().musicPlace();
        ASSERT_GE(place, 0);
        game.runThrough(1);
        // The game gives up the place and the recorded name immediately, even while the channel is
        // still fading out.
        EXPECT_EQ(game.sound().musicPlace(), -1) << fadeOut;
        EXPECT_EQ(game.sound().record().music, "") << fadeOut;
        if (fadeOut == 0) {
            EXPECT_TRUE(stoppedOrGone(game.channel(place)));
        } else {
            ASSERT_NE(game.channel(place), nullptr);
            EXPECT_EQ(game.channel(place)->State(), SoundState::FadingOut);
            game.ticks(30); // one percent every 3 ticks
            EXPECT_NEAR(game.volumeAt(place), 90, 1);
        }
        // The empty name must not count as a sound to start.
        EXPECT_EQ(game.starts(), 1u);
    }
}

TEST(SoundCommands, EffectSuffixAtVolumeSE80PlaysAt40OnTheRightOnly) {
    SoundGame game;
    // The suffix [50,-100] asks for 50 percent and a pan of -100. Half of the setting 80 gives the
    // channel volume 40.
    game.h.settings.setVolumeSE(80);
    game.start(".playSE se.ogg[50,-100] f 0\n.wait 100\n");
    Pcm out = game.pass(); // executes the command, then mixes its first tick
    // The script now stands at the `.wait`, so the effect command ran in this very pass.
    ASSERT_EQ(game.h.runtime->currentIndex(), 1);
    const int place = game.sound().effectPlace(GameSound::Effect::First);
    ASSERT_GE(place, 0);
    EXPECT_EQ(game.channel(place)->Volume(), 40);
    EXPECT_EQ(game.channel(place)->Pan(), -100);

    // Added to the first tick's output, this covers the 6000 frames compared below; the effect is
    // 8000 frames long, so it does not end within them.
    const Pcm rest = game.mix(6000);
    out.insert(out.end(), rest.begin(), rest.end());
    const Pcm& ref = sounds().effectPcm;
    // The expected gain comes from the volume table itself, so the right channel can be compared
    // exactly and not within a tolerance.
    const std::int32_t g40 = volume::gainQ16(volume::centibels(40));
    bool anyRight = false;
    for (std::size_t i = 0; i < 6000; ++i) {
        ASSERT_EQ(test::left(out, i), 0) << i;
        ASSERT_EQ(test::right(out, i), test::scaled(test::right(ref, i), g40)) << i;
        anyRight = anyRight || test::right(out, i) != 0;
    }
    // Without this, a silent reference would let the comparison above pass on silence.
    EXPECT_TRUE(anyRight);
}

TEST(SoundCommands, LoopingEffectsAreRecordedAndRetunedInPlace) {
    SoundGame game;
    game.start(".playSE se.ogg t 0\n"
               ".playSE2 se.ogg[30] t 0\n"
               ".playSE se.ogg[50] t 0\n"
               ".playSE se.ogg f 0 0\n"
               ".wait 300\n");
    using E = GameSound::Effect;
    game.runThrough(1);
    const int first = game.sound().effectPlace(E::First);
    const int second = game.sound().effectPlace(E::Second);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The record keeps the name as written in the script, with its suffix, so that a restored loop
    // gets the same volume.
    EXPECT_EQ(game.sound().record().effects[0], "se.ogg");
    EXPECT_EQ(game.sound().record().effects[1], "se.ogg[30]");
    EXPECT_EQ(game.volumeAt(second), 30);

    game.runThrough(2); // the same loop at another volume: no restart
    EXPECT_EQ(game.sound().effectPlace(E::First), first);
    EXPECT_EQ(game.volumeAt(first), 50);
    // One start for each of the two effect places; the change from full volume to [50] added none.
    EXPECT_EQ(game.starts(), 2u);
    EXPECT_EQ(game.sound().record().effects[0], "se.ogg[50]");

    game.runThrough(3); // played once: not recorded, and a new channel
    const int once = game.sound().effectPlace(E::First);
    ASSERT_GE(once, 0);
    EXPECT_NE(once, first);
    EXPECT_TRUE(stoppedOrGone(game.channel(first)));
    EXPECT_EQ(game.sound().record().effects[0], "");

    game.ticks(100); // the single effect (8000 frames) ends by itself
    EXPECT_EQ(game.sound().effectPlace(E::First), -1);
    EXPECT_TRUE(std::find(game.ended.begin(), game.ended.end(), once) != game.ended.end());
    // The loop was replaced, not played out, so the game is not told of an end.
    EXPECT_TRUE(std::find(game.ended.begin(), game.ended.end(), first) == game.ended.end());
    EXPECT_EQ(game.sound().effectPlace(E::Second), second); // the loop goes on
}

TEST(SoundCommands, VoicesPlayOnlyForSpeakersSwitchedOn) {
    struct Case {
        const char* name;
        const char* played; // the entry that plays, empty for none
    };
    const Case cases[] = {
        {"sa0001.ogg", ""},                  // "sa" switched off
        {"or0001.ogg", "or0001.ogg"},        // "or" on
        {"voice\\or0001.ogg", "or0001.ogg"}, // the folder is dropped
        {"orx-01.ogg", ""},                  // "orx" is nobody's: the others' switch, off
        {"or-01.ogg", "or-01.ogg"},          // the fourth character decides: "or"
    };
    for (const auto& c : cases) {
        SoundGame game;
        // "sa" and "ot" are switched off and the rest is left as it comes. "ot" is the switch for
        // speakers without one of their own.
        game.h.settings.setVoiceEnabled("sa", false);
        game.h.settings.setVoiceEnabled("ot", false);
        game.start(std::string(".playVoice ") + c.name + "\n.wait 100\n");
        game.runThrough(0);
        const int place = game.sound().voicePlace();
        if (*c.played == '\0') {
            EXPECT_EQ(place, -1) << c.name;
            EXPECT_EQ(game.starts(), 0u) << c.name;
            // Calling the game's sounds directly gives the same refusal, reported as false.
            EXPECT_FALSE(game.sound().playVoice(c.name)) << c.name;
        } else {
            ASSERT_GE(place, 0) << c.name;
            EXPECT_EQ(game.channel(place)->Name(), c.played);
            EXPECT_TRUE(game.sound().voicePlaying()) << c.name;
        }
    }
    // With a '-' as the fourth character the first three are the prefix, otherwise the first two:
    // "orx-01" gives "orx" and "or-01" gives "or". A name of one character has none.
    EXPECT_EQ(GameSound::speakerPrefix("ab"), "ab");
    EXPECT_EQ(GameSound::speakerPrefix("a"), "");
    EXPECT_EQ(GameSound::speakerPrefix("abc-"), "abc");
    // A two-byte character whose trail byte is 0x5C is not a folder separator.
    EXPECT_EQ(GameSound::baseName("v\\\x95\\or.ogg"), "\x95\\or.ogg");
}

TEST(SoundCommands, MutedRolesPlayNothingButKeepTheRecordForLater) {
    SoundGame game;
    game.h.settings.setMuteBGM(true);
    game.h.settings.setMuteSE(true);
    game.h.settings.setMuteVoice(true);
    game.start(".playBGM m1.ogg 0 * 50\n.playSE se.ogg t 0\n.playVoice or0001.ogg\n.wait 500\n");
    game.runThrough(2);
    using E = GameSound::Effect;
    // Muted sounds take no channel at all; they are not merely played at volume 0.
    EXPECT_EQ(game.system().BusyPlaces(), 0);
    EXPECT_EQ(game.sound().musicPlace(), -1);
    EXPECT_EQ(game.sound().effectPlace(E::First), -1);
    EXPECT_EQ(game.sound().voicePlace(), -1);
    // The commands are recorded although nothing plays, which is what allows the sounds to start
    // later.
    EXPECT_EQ(game.sound().record().music, "m1.ogg");
    EXPECT_EQ(game.sound().record().musicVolume, 50);
    EXPECT_EQ(game.sound().record().effects[0], "se.ogg");

    // Unmuting starts what the record holds; the volume follows the settings.
    game.h.settings.setMuteBGM(false);
    game.h.settings.setMuteSE(false);
    game.h.settings.setVolumeBGM(60);
    // Starts what the record holds but does not play yet. The muted voice has no part in this.
    game.sound().settingsChanged();
    const int music = game.sound().musicPlace();
    const int effect = game.sound().effectPlace(E::First);
    ASSERT_GE(music, 0);
    ASSERT_GE(effect, 0);
    EXPECT_EQ(game.channel(music)->Name(), "m1.ogg");
    EXPECT_EQ(game.volumeAt(music), 30); // 60 x 50 %

    game.h.settings.setVolumeBGM(20);
    game.sound().settingsChanged();
    EXPECT_EQ(game.sound().musicPlace(), music);
    // 20 x 50 %, applied to the playing channel at once; the place stays the same, so the music is
    // not restarted.
    EXPECT_EQ(game.volumeAt(music), 10);

    // Muting one role stops only that role: the looping effect keeps its place.
    game.h.settings.setMuteBGM(true);
    game.sound().settingsChanged();
    EXPECT_EQ(game.sound().musicPlace(), -1);
    EXPECT_TRUE(stoppedOrGone(game.channel(music)));
    EXPECT_EQ(game.sound().effectPlace(E::First), effect);
}

TEST(SoundCommands, VoiceFeedsTheLipSyncMeterUntilItEndsOrIsStopped) {
    SoundGame game;
    int stops = 0;
    game.start(".playVoice or0001.ogg\n"
               ".wait 500\n"
               ".playVoice or0001.ogg\n"
               ".playVoice *\n"
               ".wait 50\n");
    game.runThrough(0);
    // Possible only after start(), since the game's sounds are reached through the hooks of the
    // runtime built there.
    game.sound().setVoiceStoppedListener([&stops] { ++stops; });
    const int place = game.sound().voicePlace();
    ASSERT_GE(place, 0);

    // `sample` changes with every new level, which is how the loop below tells a fresh measurement
    // from a repeated one.
    int lastSample = game.sound().voiceSample().sample;
    int newSamples = 0;
    unsigned loudest = 0;
    int passes = 0;
    // The voice ends by itself and the place then turns to -1. The limit of 500 passes only keeps
    // a failure from looping forever.
    while (game.sound().voicePlace() >= 0 && passes++ < 500) {
        const VoiceSample s = game.sound().voiceSample();
        EXPECT_TRUE(s.active);
        if (s.sample != lastSample) ++newSamples;
        lastSample = s.sample;
        loudest = std::max(loudest, s.level);
        game.pass();
    }
    // The voice has 3 * 44100 = 132300 samples, or 32 whole blocks of 4096. How many fall into the
    // first fill is left open, so 10 are enough.
    EXPECT_GE(newSamples, 10); // a level every 4096 samples decoded after the first fill
    EXPECT_GE(loudest, 800u);  // loud enough to open a mouth
    const VoiceSample after = game.sound().voiceSample();
    EXPECT_FALSE(after.active);
    EXPECT_EQ(after.level, 0u);
    EXPECT_FALSE(game.sound().voicePlaying());
    // A voice that plays to its end is reported, unlike the stopped one further down.
    EXPECT_TRUE(std::find(game.ended.begin(), game.ended.end(), place) != game.ended.end());

    // Goes through the rest of the `.wait 500` and starts the same voice again.
    game.runThrough(2);
    const int second = game.sound().voicePlace();
    ASSERT_GE(second, 0);
    EXPECT_TRUE(game.h.runtime->hooks().voicePlaying());
    // Only the increase counts, because the listener may have been called before this point.
    const int stopsBefore = stops;
    // The first voice's end is already in the list and would hide whether the second one adds
    // anything.
    game.ended.clear();
    game.runThrough(3); // an empty voice stops the one playing
    EXPECT_GT(stops, stopsBefore);
    EXPECT_EQ(game.sound().voicePlace(), -1);
    EXPECT_TRUE(stoppedOrGone(game.channel(second)));
    game.ticks(5);
    EXPECT_TRUE(game.ended.empty()); // a stopped voice is no news
}

TEST(SoundCommands, WaitBgmCountsFromTheLatestMusicStart) {
    SoundGame game;
    GameRuntime& rt = game.start(".wait 50\n.playBGM m1.ogg\n.waitBGM 30\n.debug\n.wait 100\n");
    // Runs through the `.wait 50` and the `.playBGM`, so the count below begins with the music.
    game.runThrough(1);
    int passes = 0;
    // Ends once the `.debug` at index 3 has run, the first command after the music wait.
    while (rt.currentIndex() <= 3 && passes < 500) {
        game.pass();
        ++passes;
    }
    // More than 30 ticks since `.playBGM`, although more than 50 since the start.
    EXPECT_GE(passes, 30);
    // The slack covers the passes spent on getting into and out of the wait. Counting from the
    // start of the script would have ended it at once, below the lower bound.
    EXPECT_LE(passes, 33);
}

TEST(SoundCommands, ASavedRecordStartsItsMusicAndLoopsAgain) {
    SoundGame game;
    game.start(".wait 100\n");
    // Lets the music clock run on, so that a reset by apply() would show.
    game.ticks(20);
    SoundRecord saved;
    saved.music = "m2.ogg";
    saved.musicVolume = 70;
    // Only the second effect is filled in; the empty first entry must start nothing.
    saved.effects[1] = "se.ogg[40]";
    game.sound().apply(saved);
    // The applied record becomes the current one as a whole, so saving again would give the same
    // state.
    EXPECT_EQ(game.sound().record(), saved);
    EXPECT_GE(game.h.clock.stopwatch(Stopwatch::Music), 19u); // a restore keeps the music clock
    const int music = game.sound().musicPlace();
    const int loop = game.sound().effectPlace(GameSound::Effect::Second);
    ASSERT_GE(music, 0);
    ASSERT_GE(loop, 0);
    EXPECT_EQ(game.sound().effectPlace(GameSound::Effect::First), -1);
    // At that rate the music needs 140 ticks to reach its 70 percent. The remaining ones check
    // that it stays there and that the effect keeps repeating well past its 8000 frames.
    game.ticks(400); // music fades in by 1 every 2 ticks; the effect loops on
    EXPECT_EQ(game.volumeAt(music), 70);
    EXPECT_EQ(game.volumeAt(loop), 40);
    EXPECT_EQ(game.sound().effectPlace(GameSound::Effect::Second), loop);
}

TEST(SoundCommands, TheGameSceneForwardsEndedSoundsAndNewSettings) {
    SoundGame game;
    auto scripts = std::make_unique<MemoryScriptSource>();
    scripts->add("test.sc", ".playBGM m1.ogg 0 * 50\n.playSE se.ogg f 0\n.wait 300\n");
    // The scene makes a runtime of its own from this setup and owns the script source given to it.
    // The harness's runtime is never started here, so SoundGame::pass() cannot be used.
    GameSetup setup = GameWorld::setup(game.h.engine);
    setup.scripts = std::move(scripts);
    GameScene scene(game.h.engine, std::move(setup));
    // The scene's runtime is asked for only after enter() has succeeded.
    ASSERT_TRUE(scene.enter());
    GameSound& sound = dynamic_cast<SoundHost&>(scene.runtime()->hooks()).gameSound();

    // The main loop's order: the scene's step, the output, the reap.
    auto pass = [&] {
        game.h.timer.fire();
        (void)scene.update();
        (void)game.mix(SoundSystem::kFramesPerTick);
        // Ended sounds go to the scene and not straight to the game's sounds, since the forwarding
        // is what is being tested.
        game.system().Reap([&scene](int place) { scene.onSoundFinished(place); });
    };
    // Enough passes for both play commands to run.
    for (int i = 0; i < 3; ++i)
        pass();
    const int music = sound.musicPlace();
    ASSERT_GE(music, 0);
    ASSERT_GE(sound.effectPlace(GameSound::Effect::First), 0);
    for (int i = 0; i < 100; ++i)
        pass();
    EXPECT_EQ(sound.effectPlace(GameSound::Effect::First), -1); // ended and forgotten
    // The music was not among the ended sounds and keeps its place.
    EXPECT_EQ(sound.musicPlace(), music);

    game.h.settings.setVolumeBGM(40);
    // The game's sounds are not told directly: the new volume can reach the channel only through
    // the scene.
    scene.onSoundSettingsChanged();
    EXPECT_EQ(game.volumeAt(music), 20); // 40 x 50 %
}

} // namespace
} // namespace quilla
