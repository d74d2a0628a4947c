/*
 * Checks the key table from both of its sources, the compiled-in copy and the text of
 * data/keys.txt, which must agree. The same text then serves as raw material: one test compares
 * its hexadecimal digits with the parsed key, another damages single lines and expects parse to
 * fail with a fitting message. The mapping from file extension to content kind, which selects the
 * keystream phrase, is tested by itself.
 */
#include "media/archive/KeyTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

TEST(KeyTable, CompiledInTableIsTheKeyFile) {
    std::string error;
    auto embedded = KeyTable::embedded(&error);
    ASSERT_TRUE(embedded) << error;
    auto fromFile =
        KeyTable::parse(test::readFile(test::sourceDir() / "data" / "keys.txt"), &error);
    ASSERT_TRUE(fromFile) << error;

    for (const char* base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
        SCOPED_TRACE(base);
        // Has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(embedded->indexKeyImage(base), nullptr);
        EXPECT_EQ(*embedded->indexKeyImage(base), *fromFile->indexKeyImage(base));
        // 64 hexadecimal digits in the file make 32 key bytes.
        EXPECT_EQ(embedded->indexKey(base).length(), 32u);
    }
    EXPECT_EQ(embedded->dataKeyImage("mov"), nullptr) << "substitution mode has no data key";
    EXPECT_TRUE(embedded->dataKey("mov").empty());
    ASSERT_NE(embedded->dataKeyImage("voice"), nullptr);
    // An unknown archive name gives a null pointer, not an error.
    EXPECT_EQ(embedded->indexKeyImage("nope"), nullptr);
    EXPECT_EQ(embedded->systemDatKey().size(), 6u);
    EXPECT_TRUE(embedded->phrase(ContentKind::Script));
    EXPECT_TRUE(embedded->phrase(ContentKind::Picture));
    EXPECT_TRUE(embedded->phrase(ContentKind::Sound));
    EXPECT_FALSE(embedded->phrase(ContentKind::None));
}

TEST(KeyTable, ParsesValuesAndTheStoredImage) {
    std::string text = test::readFile(test::sourceDir() / "data" / "keys.txt");
    auto table = KeyTable::parse(text);
    ASSERT_TRUE(table);
    // The first bytes of scr.index as written in the file, before negation.
    auto at = text.find("scr.index ");
    ASSERT_NE(at, std::string::npos);
    // "scr.index " is 10 characters long, so the two characters after it are the first byte's
    // digits.
    unsigned first = std::stoul(text.substr(at + 10, 2), nullptr, 16);
    EXPECT_EQ((*table->indexKeyImage("scr"))[0], first);
    // The image keeps the bytes as written, while the usable key holds each one negated modulo
    // 256: 0x3A in the file becomes 0xC6.
    EXPECT_EQ(table->indexKey("scr").at(0), static_cast<std::uint8_t>(0u - first));
}

TEST(KeyTable, ContentKindFollowsTheExtension) {
    struct Case {
        const char* name;
        ContentKind kind;
    };
    // Letter case is ignored and the last extension decides, so x.png.txt is no picture. A name
    // without a dot, such as sc, has no kind.
    const Case cases[] = {
        {"start.sc", ContentKind::Script},  {"START.SC", ContentKind::Script},
        {"bg01.png", ContentKind::Picture}, {"Bg01.PnG", ContentKind::Picture},
        {"music.ogg", ContentKind::Sound},  {"click.wav", ContentKind::Sound},
        {"music.saf", ContentKind::Sound},  {"face.ani", ContentKind::None},
        {"op.mpg", ContentKind::None},      {"sc", ContentKind::None},
        {"x.png.txt", ContentKind::None},   {"", ContentKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentKindOf(c.name), c.kind) << c.name;
}

TEST(KeyTable, RefusesMalformedTables) {
    std::string good = test::readFile(test::sourceDir() / "data" / "keys.txt");
    auto replaceLine = [&](const std::string& prefix, const std::string& with) {
        std::string t = good;
        // The leading newline ties the match to a line start, and + 1 steps over it. The prefix
        // must exist below the first line: otherwise npos + 1 wraps to 0 and the first line is
        // replaced.
        auto at = t.find("\n" + prefix) + 1;
        auto end = t.find('\n', at);
        return t.replace(at, end - at, with);
    };
    // Each case isolates one rule. 63 times a plus g has the right length but a bad digit, and
    // kiri1a has six characters but not six letters. The appended lines rely on the file ending in
    // a newline.
    const std::pair<std::string, std::string> cases[] = {
        {replaceLine("bg.data", ""), "missing bg.data"},
        {replaceLine("bg.data", "bg.data 00"), "must be 64 hexadecimal digits"},
        {replaceLine("bg.data", "bg.data " + std::string(63, 'a') + "g"), "must be 64 hexadecimal"},
        {replaceLine("system.dat", "system.dat kiri"), "6 letters"},
        {replaceLine("system.dat", "system.dat kiri1a"), "6 letters"},
        {good + "mov.data " + std::string(64, '0') + "\n", "unknown name mov.data"},
        {good + "scr.index " + std::string(64, '0') + "\n", "given twice"},
        {good + "justonefield\n", "expected `name value`"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(KeyTable::parse(text, &error));
        // Looks for a fragment, so the message may carry more text around it.
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    // Phrases may be left out: that kind then has no keystream.
    auto noPhrase = KeyTable::parse(replaceLine("phrase.sound", "# none"));
    ASSERT_TRUE(noPhrase);
    EXPECT_FALSE(noPhrase->phraseFor("a.ogg"));
    EXPECT_TRUE(noPhrase->phraseFor("a.png"));
}

} // namespace
} // namespace quilla
