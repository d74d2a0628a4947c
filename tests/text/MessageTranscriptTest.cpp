// The plain text of a message for the text output: the markup is taken
// apart as the text box takes it, so that what a reader gets is what the
// window shows, even for malformed codes.
#include "text/MessageTranscript.h"

#include "util/ShiftJis.h"

#include <gtest/gtest.h>

using namespace quilla;

TEST(MessageTranscript, MarkupIsRemovedAsTheTextBoxReadsIt) {
    struct Case {
        const char* text; // UTF-8 here, Shift-JIS to the transcript
        std::vector<std::string> lines;
    } cases[] = {
        {"漢{かん}字{じ}とA{b}", {"漢字とA"}},
        {"未完{のルビ", {"未完"}},            // an unterminated ruby runs to the end
        {"#3と#xと#", {"〓とと"}},            // gaiji; "#" with another byte is dropped
        {"\\#FF0000赤\\#12345z白", {"赤白"}}, // a malformed code eats the byte that ends it
        {"一\\n二\\N三\n四\\c五", {"一", "二", "三", "四", "五"}},
        {"\\n\\n前\\n\\n\\n後\\n", {"前", "後"}},
        {"待\\a\\v\\w\\p\\+\\-\\q\\漢つ\a\v\r\t",
         {"待つ"}}, // "\" before a character drops it whole
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(transcribeMessage({}, sjis::fromUtf8(c.text)).lines, c.lines);
    }
    // A lead byte without its trail byte, or a zero byte, ends the text.
    EXPECT_EQ(transcribeMessage({}, sjis::fromUtf8("終わり") + "\x82").lines,
              std::vector<std::string>{"終わり"});
    EXPECT_EQ(transcribeMessage({}, std::string("ab\0cd", 5)).lines,
              std::vector<std::string>{"ab"});
}

TEST(MessageTranscript, TheSpeakerIsTheNameTheWindowShows) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"", ""},    {"太郎", "太郎"},     {"@謎の男", "？？？"},
                 {"#声", ""}, {"a=b=花子", "花子"}, {"ＭＳ　名", "ＭＳ　名"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transcribeMessage(sjis::fromUtf8(c.name), "x").speaker, c.shown);
    }
}
