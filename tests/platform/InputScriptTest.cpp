/*
 * Feeds script text to parseInputScript and checks the actions and errors that come back, then
 * exercises HeadlessPlatform's message boxes and screen. A script line holds a tick, a verb and
 * its arguments. A good line becomes one action; a bad one adds an error to the caller's list and
 * does not stop the lines after it. Actions are returned in tick order, so an index into them need
 * not match the line's place in the text. The platform tests depend on call order, because answers
 * are queued and boxes and presentations are recorded.
 */
#include "platform/Events.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/InputScript.h"

#include <gtest/gtest.h>

using namespace quilla::platform;
using Verb = InputAction::Verb;

TEST(InputScript, ParsesEveryVerb) {
    const char* script = "# comment\n"
                         "\n"
                         "120 click 400 300\r\n"
                         "130 key Enter\n"
                         "140 wheel -120\n"
                         "141 wheel 120 10 20\n"
                         "150 answer YES\n"
                         "160 text \"a \\\"quoted\\\" comment\"\n"
                         "200 shot title.png\n"
                         "210 key Ctrl+Shift+Alt+M\n"
                         "220 keydown ctrl\n"
                         "230 dclick 1 2\n"
                         "240 close\n";
    std::vector<std::string> errors;
    auto a = parseInputScript(script, errors);
    // The message is evaluated only when the check fails, so errors[0] is not read from an empty
    // list.
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(a.size(), 11u);
    EXPECT_EQ(a[0].verb, Verb::Click);
    EXPECT_EQ(a[0].tick, 120u);
    EXPECT_EQ(a[0].x, 400);
    EXPECT_EQ(a[0].y, 300);
    EXPECT_EQ(a[1].key, vk::Return);
    EXPECT_EQ(a[2].delta, -120);
    EXPECT_EQ(a[3].x, 10);
    // Answers are stored in lower case, whatever the script used.
    EXPECT_EQ(a[4].text, "yes");
    // Inside quotes, a backslash before a quote keeps it as part of the text instead of ending it.
    EXPECT_EQ(a[5].text, "a \"quoted\" comment");
    EXPECT_EQ(a[6].verb, Verb::Shot);
    EXPECT_EQ(a[6].text, "title.png");
    // In a combination the modifiers become flags and the last name is the key; keydown ctrl makes
    // the modifier itself the key.
    EXPECT_EQ(a[7].key, 'M');
    EXPECT_TRUE(a[7].ctrl && a[7].shift && a[7].alt);
    EXPECT_EQ(a[8].verb, Verb::KeyDown);
    EXPECT_EQ(a[8].key, vk::Control);
    EXPECT_EQ(a[9].verb, Verb::DoubleClick);
    EXPECT_EQ(a[10].verb, Verb::Close);
}

TEST(InputScript, TheGameVerbsAdvanceAndChoose) {
    std::vector<std::string> errors;
    auto a = parseInputScript("10 advance\n20 choose \"港の灯り\"\n30 advance 1\n40 choose\n", errors);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].verb, Verb::Advance);
    EXPECT_EQ(a[1].verb, Verb::Choose);
    EXPECT_EQ(a[1].text, "港の灯り");
    ASSERT_EQ(errors.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(errors[0].rfind("line 3:", 0), 0u);
}

TEST(InputScript, PadVerbsNameAControllerButton) {
    std::vector<std::string> errors;
    // Button names match in either letter case: r1 and R1 both give RightShoulder.
    auto a = parseInputScript("10 pad A\n20 paddown r1\n30 padup R1\n40 pad start\n", errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].verb, Verb::Pad);
    EXPECT_EQ(a[0].pad, GamepadButton::A);
    EXPECT_EQ(a[1].verb, Verb::PadDown);
    EXPECT_EQ(a[1].pad, GamepadButton::RightShoulder);
    EXPECT_EQ(a[2].verb, Verb::PadUp);
    EXPECT_EQ(a[2].pad, GamepadButton::RightShoulder);
    EXPECT_EQ(a[3].pad, GamepadButton::Start);
}

TEST(InputScript, ReportsBadLinesWithTheirNumbers) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"x click 1 2", "line 1: expected a tick number"},
        {"-5 click 1 2", "line 1: expected a tick number"},
        {"10", "line 1: missing verb"},
        {"10 jump", "line 1: unknown verb"},
        {"10 click 1", "line 1: click takes X Y"},
        {"10 click 1 two", "line 1: click takes X Y"},
        {"10 key Hyper", "line 1: unknown key"},
        {"10 key Meta+A", "line 1: unknown key"},
        {"10 answer maybe", "line 1: answer takes yes, no or ok"},
        {"10 text \"open", "line 1: unterminated quoted text"},
        {"10 wheel 1 2", "line 1: wheel takes DELTA [X Y]"},
        {"10 close now", "line 1: close takes no arguments"},
        {"10 pad guide", "line 1: unknown pad button"},
        {"10 paddown", "line 1: unknown pad button"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        auto actions = parseInputScript(c.line, errors);
        EXPECT_TRUE(actions.empty()) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

// The sort must be stable: A, B, C, D at ticks 20, 10, 20, 10 come out as B, D, A, C. Otherwise
// inputs sharing a tick could change places.
TEST(InputScript, OrdersByTickKeepingFileOrderWithinATick) {
    std::vector<std::string> errors;
    auto a = parseInputScript("20 key A\n10 key B\n20 key C\n10 key D\n", errors);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].key, 'B');
    EXPECT_EQ(a[1].key, 'D');
    EXPECT_EQ(a[2].key, 'A');
    EXPECT_EQ(a[3].key, 'C');
}

// A result of 0 means the name is unknown. Letters and digits give their character codes, letters
// in upper case; F1 to F12 run from 112 to 123, and F13 is refused.
TEST(InputScript, KeyNames) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"Enter", 13}, {"esc", 27}, {"Space", 32}, {"PageUp", 33}, {"pagedown", 34},
                 {"Up", 38},    {"a", 'A'},  {"F1", 112},   {"F12", 123},   {"7", '7'},
                 {"Backspace", 8}, {"Apps", 93}, {"F13", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(keyCodeFromName(c.name), c.code) << c.name;
}

TEST(HeadlessPlatform, MessageBoxesAnswerFromTheQueueOrTheirDefault) {
    HeadlessPlatform p;
    // With nothing queued, the style decides: No where it is the default button, otherwise Yes.
    EXPECT_EQ(p.showMessageBox("t", "q", MessageBoxStyle::YesNoDefaultNo), MessageBoxAnswer::No);
    EXPECT_EQ(p.showMessageBox("t", "q", MessageBoxStyle::YesNo), MessageBoxAnswer::Yes);
    p.pushAnswer(MessageBoxAnswer::Yes);
    EXPECT_EQ(p.showMessageBox("t", "q", MessageBoxStyle::YesNoDefaultNo), MessageBoxAnswer::Yes);
    p.pushAnswer(MessageBoxAnswer::No);
    // An error box has no No to give, so it returns Ok despite the queued answer.
    EXPECT_EQ(p.showMessageBox("t", "e", MessageBoxStyle::Error), MessageBoxAnswer::Ok);
    // Boxes answered by default are recorded as well as those answered from the queue.
    EXPECT_EQ(p.shownBoxes().size(), 4u);
}

TEST(HeadlessPlatform, PresentCopiesOnlyTheGivenRectangles) {
    HeadlessPlatform p;
    ASSERT_TRUE(p.createWindow("t", 4, 3));
    std::vector<std::uint32_t> pixels(12, 0xFF112233u);
    // The right and bottom edges are exclusive: {1, 1, 3, 2} covers x = 1 and 2 of row 1, entries
    // 5 and 6 at four pixels a row. Entries 0 and 7 keep the opaque black from before.
    p.present(pixels.data(), 4, 3, 4, {{1, 1, 3, 2}}, false);
    EXPECT_EQ(p.screen()[0], 0xFF000000u);
    EXPECT_EQ(p.screen()[5], 0xFF112233u);
    EXPECT_EQ(p.screen()[6], 0xFF112233u);
    EXPECT_EQ(p.screen()[7], 0xFF000000u);
    // Rectangles reaching past the picture are clipped, not written outside.
    p.present(pixels.data(), 4, 3, 4, {{-5, -5, 50, 50}}, false);
    // Entry 11 is the bottom right pixel, outside the first rectangle, so only the second call can
    // have coloured it.
    EXPECT_EQ(p.screen()[11], 0xFF112233u);
    ASSERT_EQ(p.presentations().size(), 2u);
    EXPECT_EQ(p.presentations()[0].rects[0], (quilla::Rect{1, 1, 3, 2}));
}
