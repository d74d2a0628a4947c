/*
 * Checks a store of named text variables and the two forms it is written in: an enciphered,
 * compressed system file and a plain section of a saved game. The first tests stay in memory and
 * cover number encodings, name order, the changed mark and listener calls. The system file tests
 * write through one store, then read with another store or with the packing code directly, which
 * checks store and format against each other. A store needs its path before it saves or loads, and
 * its key too unless the built-in one is wanted. The section tests feed lines from a source that
 * remembers its position.
 */
#include "script/VariableStore.h"
#include "media/archive/Blowfish.h"
#include "script/SystemDataFile.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace quilla;
using namespace std::string_literals;

namespace {

// Stores that share a file in these tests must be given this same key, and the helper that edits
// images uses it too.
constexpr std::string_view kKey = "kiriha";

// One notification as the listener received it. The defaulted comparison lets a test match a whole
// vector of these, so order and count are checked along with the contents.
struct Event {
    VariableScope scope;
    std::string kind, name, value;
    // Tells whether the call came before or after the store was altered: false for a set means the
    // value was not in yet, true for an erasure means the name had not gone yet.
    bool presentDuringCall;
    bool operator==(const Event&) const = default;
};

// Records every notification, and whether the name was in the store while
// the listener was being told.
class Recorder : public VariableListener {
  public:
    explicit Recorder(const VariableStore& store) : store_(store) {}
    void variableSet(VariableScope scope, std::string_view name, std::string_view value) override {
        // The views are copied into strings so that the event can be examined after the call has
        // returned. Has() is asked here, inside the callback, because the answer may differ once
        // the store has finished its change.
        events.push_back({scope, "set", std::string(name), std::string(value), store_.Has(name)});
    }
    void variableErased(VariableScope scope, std::string_view name) override {
        events.push_back({scope, "erase", std::string(name), "", store_.Has(name)});
    }
    std::vector<Event> events;

  private:
    const VariableStore& store_;
};

// Comparing bits instead of doubles matters for two of the values tested: 0.0 == -0.0 is true
// although their bits differ, and a NaN is unequal even to itself.
std::uint64_t bitsOf(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

} // namespace

TEST(VariableStore, RealsSurviveBitForBit) {
    const double values[] = {
        0.0,
        -0.0,
        1.0,
        -2.5,
        3.141592653589793,
        1e-310, // subnormal
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(),
        std::bit_cast<double>(std::uint64_t{0x7FF80000DEADBEEFull})}; // NaN payload
    VariableStore store(VariableScope::Game);
    for (const double v : values) {
        store.SetReal("r", v);
        const auto back = store.GetReal("r");
        ASSERT_TRUE(back);
        // On a mismatch the message shows the stored hex text, which tells whether encoding or
        // decoding went wrong.
        EXPECT_EQ(bitsOf(*back), bitsOf(v)) << store.Get("r").value();
    }
    // Little-endian bytes of the double, two upper-case digits each.
    EXPECT_EQ(VariableStore::encodeReal(1.0), "000000000000F03F");
    // -2.5 has the bits 0xC004000000000000, so the lowest byte 00 is written first and the sign
    // and exponent byte C0 last.
    EXPECT_EQ(VariableStore::encodeReal(-2.5), "00000000000004C0");
}

// Separates two kinds of failure: text that is present but does not decode yields the caller's
// default, while a missing name yields no value at all.
TEST(VariableStore, RealsThatDoNotDecodeGiveTheCallersDefault) {
    struct Case {
        std::string text;
        std::optional<double> expect;
    };
    const Case cases[] = {
        {"000000000000F03F", 1.0},
        {"000000000000f03f", 1.0},         // lower-case digits convert too
        {"000000000000F03Fxyz", 1.0},      // only the first 16 characters count
        {"000000000000F03", std::nullopt}, // too short
        {"00000000000G F03F", std::nullopt},
        {"12", std::nullopt},
    };
    VariableStore store(VariableScope::Game);
    for (const auto& c : cases) {
        EXPECT_EQ(VariableStore::decodeReal(c.text), c.expect) << c.text;
        store.Set("r", c.text);
        // Without a default in the call, the bad texts decode to nothing; with 7.5 supplied, "12"
        // reads as 7.5 and a good text still reads as 1.0.
        EXPECT_EQ(store.GetReal("r", 7.5), c.expect.value_or(7.5)) << c.text;
    }
    // The default stands in for undecodable text, not for a missing variable, so callers must
    // still test the result.
    EXPECT_FALSE(store.GetReal("absent", 7.5));
}

TEST(VariableStore, IntegersReadLikeTheRuntime) {
    struct Case {
        std::string text;
        int expect;
    };
    // Leading spaces and a sign are accepted and reading stops at the first character that is no
    // decimal digit, so "12abc" gives 12, "0x10" stops at the x with 0, and "abc" gives 0 instead
    // of a failure. 4294967297 is 2^32 + 1, of which the low 32 bits leave 1.
    const Case cases[] = {{"42", 42},  {"-7", -7},        {"  13", 13},
                          {"+5", 5},   {"12abc", 12},     {"abc", 0},
                          {"0x10", 0}, {"4294967297", 1}, {"-2147483648", -2147483648}};
    VariableStore store(VariableScope::Game);
    for (const auto& c : cases) {
        store.Set("n", c.text);
        EXPECT_EQ(store.GetInt("n"), c.expect) << c.text;
    }
    // Integers are kept as plain decimal text, unlike reals, which are kept as hex digits.
    store.SetInt("n", -123);
    EXPECT_EQ(store.Get("n"), "-123");
    EXPECT_FALSE(store.GetInt("absent"));
}

TEST(VariableStore, EmptyValueErasesAndEveryChangeMarksTheStore) {
    VariableStore store(VariableScope::System);
    EXPECT_FALSE(store.changed());
    store.Set("x", "1");
    EXPECT_TRUE(store.Has("x"));
    store.Set("x", ""); // `.set x = *`
    EXPECT_FALSE(store.Has("x"));
    EXPECT_FALSE(store.Get("x"));
    EXPECT_TRUE(store.empty());
    // The mark records that something was altered, not that the contents differ: the store is as
    // empty as at the start, yet it counts as changed and a later save has to write it.
    EXPECT_TRUE(store.changed());
}

TEST(VariableStore, NamesAreOrderedByteWise) {
    VariableStore store(VariableScope::Game);
    // 0x81 sorts after every ASCII byte only when bytes compare unsigned.
    for (const char* name : {"\x81\x40", "ab", "a", "B", "A", "!stage"})
        store.Set(name, "v");
    // Upper case comes before lower case (B is 0x42, a is 0x61) and "a" before the longer "ab".
    // With signed bytes 0x81 would be -127 and the last name would move to the front.
    std::vector<std::string> order;
    for (const auto& [name, value] : store.entries())
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"!stage", "A", "B", "a", "ab", "\x81\x40"}));
}

TEST(VariableStore, NotifiesOnlyWhenAskedAndOnlyForRealChanges) {
    VariableStore store(VariableScope::System);
    Recorder rec(store);
    store.setListener(&rec);
    // Notification is requested call by call; having a listener installed is not enough. This is
    // why the later set of "b" leaves no event.
    store.Set("a", "1", Notify::Yes);
    store.Set("b", "2");                 // not asked
    // This recorder does not override variableClearedBySet, so the clearing leaves no event here.
    // The last test in the file covers that hook.
    store.Set("a", "", Notify::Yes);     // erasing through Set is silent
    store.Erase("missing", Notify::Yes); // nothing to erase
    store.Erase("b", Notify::Yes);
    store.SetInt("c", 3, Notify::Yes);
    store.Erase("c");
    const std::vector<Event> expected = {
        // The listener hears of a value before it is in the store, and of
        // an erasure while the name is still there.
        {VariableScope::System, "set", "a", "1", false},
        {VariableScope::System, "erase", "b", "", true},
        {VariableScope::System, "set", "c", "3", false},
    };
    EXPECT_EQ(rec.events, expected);

    // Without a listener the same calls just change the store.
    store.setListener(nullptr);
    store.Set("d", "4", Notify::Yes);
    store.Erase("d", Notify::Yes);
    // The recorder was detached before "d" was set and erased, so its count must still be three
    // even though both calls asked for notification.
    EXPECT_EQ(rec.events.size(), expected.size());
}

TEST(VariableStore, EraseWithPrefixRemovesOnlyThatRun) {
    VariableStore store(VariableScope::Game);
    // The names surround the "!" run on both sides: a space is 0x20, "!" is 0x21 and the double
    // quote is 0x22. A range that starts too early or ends too late would therefore take a
    // neighbour with it. "a!" checks that the character counts only at the start.
    for (const char* name : {"!", "!a", "!stage_BGX", " !", "a!", "\"", "Game"})
        store.Set(name, "1");
    store.EraseWithPrefix("");
    EXPECT_EQ(store.size(), 7u);
    store.EraseWithPrefix("!");
    std::vector<std::string> left;
    for (const auto& [name, value] : store.entries())
        left.push_back(name);
    EXPECT_EQ(left, (std::vector<std::string>{" !", "\"", "Game", "a!"}));
    store.Clear();
    EXPECT_TRUE(store.empty());
}

// --- "system.dat" ---

namespace {

// The name and the value are Shift-JIS bytes above the ASCII range, so the file round trip also
// proves that such text passes through unaltered.
const std::string kSjisName = sjis::fromUtf8("クリア済み");
const std::string kSjisValue = sjis::fromUtf8("表示"); // 0x95 0x5C: a trail byte equal to '\'

// Four entries of different kinds; the round trip test relies on that count. The real is stored as
// the text 9A9999999999B93F, so it travels through the file like any other value.
void fill(VariableStore& store) {
    store.Set("clearLirra", "1");
    store.Set("NEXT", "route2.sc#start");
    store.Set(kSjisName, kSjisValue);
    store.SetReal("ratio", 0.1);
}

// Deciphers a system.dat image, lets `edit` change it, and enciphers it again.
std::string reworked(const std::string& file, const std::function<void(std::string&)>& edit) {
    // The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns a string. Callers that only want to look at
    // the plain image pass a reading callback and ignore the result.
    Blowfish bf;
    EXPECT_TRUE(bf.setKey(reinterpret_cast<const std::uint8_t*>(kKey.data()), kKey.size()));
    std::string image = file;
    EXPECT_TRUE(bf.decipher(reinterpret_cast<std::uint8_t*>(image.data()), image.size()));
    edit(image);
    // Rounds the length down to whole 8-byte blocks, since the cipher works on blocks; an edit
    // that left a partial block would have that tail stay in plain form.
    EXPECT_TRUE(bf.encipher(reinterpret_cast<std::uint8_t*>(image.data()), image.size() / 8 * 8));
    return image;
}

// Writes the length field in the first four bytes, lowest byte first whatever the host order:
// 0xFFFFFFF0 becomes F0 FF FF FF.
void setLength(std::string& image, std::uint32_t length) {
    for (int i = 0; i < 4; ++i)
        image[i] = static_cast<char>(length >> (8 * i));
}

} // namespace

TEST(SystemDat, RoundTripKeepsEveryEntryAndNotifies) {
    test::TempDir dir;
    {
        VariableStore store(VariableScope::System);
        store.SetPath(dir.path(), VariableStore::kSystemFileName);
        store.setCipherKey(std::string(kKey));
        fill(store);
        ASSERT_TRUE(store.Save());
        // A successful save clears the mark, which is what lets a later save skip the write.
        EXPECT_FALSE(store.changed());
    }
    const std::string file = test::readFile(dir / "system.dat");
    EXPECT_EQ(file.size() % 8, 0u);

    VariableStore loaded(VariableScope::System);
    Recorder rec(loaded);
    loaded.setListener(&rec);
    loaded.SetPath(dir.path(), "system.dat");
    loaded.setCipherKey(std::string(kKey));
    // Loading has to replace the contents, not merge into them, so this entry must be gone
    // afterwards. It was set without notification and so does not add to the event count either.
    loaded.Set("stale", "gone");
    ASSERT_TRUE(loaded.Load());
    VariableStore expected(VariableScope::System);
    fill(expected);
    EXPECT_EQ(loaded.entries(), expected.entries());
    // Setting "stale" had marked the store, and storing the loaded entries must not leave it
    // marked, or each run would rewrite an unchanged file.
    EXPECT_FALSE(loaded.changed());
    EXPECT_EQ(rec.events.size(), 4u); // every entry is stored with notification
    EXPECT_EQ(*loaded.GetReal("ratio"), 0.1);
}

TEST(SystemDat, ImageLayoutIsLengthStreamAndZeroPadding) {
    VariableStore store(VariableScope::System);
    store.Set("b", "2");
    store.Set("a", "1");
    const std::string text = "a\t1\nb\t2\n";
    const auto file = SystemDataFile::pack(text, kKey);
    ASSERT_TRUE(file);
    reworked(*file, [&](std::string& image) {
        std::uint32_t length = 0;
        std::memcpy(&length, image.data(), 4); // little-endian host
        // The length counts the closing zero byte: the text has 8 characters, so the field holds
        // 9.
        EXPECT_EQ(length, text.size() + 1);
        // Filled with 'x' so that a byte inflate failed to write, the closing zero above all,
        // would show in the comparison.
        std::string plain(length, 'x');
        uLongf plainSize = length;
        z_stream zs{};
        // The stream is followed by zero bytes only.
        ASSERT_EQ(inflateInit(&zs), Z_OK);
        zs.next_in = reinterpret_cast<Bytef*>(image.data() + 4);
        zs.avail_in = static_cast<uInt>(image.size() - 4);
        zs.next_out = reinterpret_cast<Bytef*>(plain.data());
        zs.avail_out = static_cast<uInt>(plainSize);
        // The output buffer is exactly the stated length, so reaching the end of the stream proves
        // that the field and the compressed data agree.
        EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
        EXPECT_EQ(plain, text + '\0');
        // What inflate left unread is the padding up to the next multiple of 8, hence at most 7
        // bytes.
        EXPECT_LT(zs.avail_in, 8u);
        for (uInt i = 0; i < zs.avail_in; ++i)
            EXPECT_EQ(zs.next_in[i], 0);
        inflateEnd(&zs);
    });

    // An empty store is the single zero byte.
    const auto empty = SystemDataFile::unpack(*SystemDataFile::pack("", kKey), kKey);
    // Unpacking removes the closing zero byte, so an empty text is a valid result and differs from
    // the missing value that reports a failure.
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
}

TEST(SystemDat, DamagedOrForeignFilesLoadNothing) {
    test::TempDir dir;
    VariableStore original(VariableScope::System);
    original.SetPath(dir.path(), "system.dat");
    original.setCipherKey(std::string(kKey));
    fill(original);
    ASSERT_TRUE(original.Save());
    const std::string good = test::readFile(dir / "system.dat");
    std::uint32_t realLength = 0;
    // Takes the true length from the good image, so that the cases below can be wrong by exactly
    // one in either direction.
    reworked(good, [&](std::string& image) { std::memcpy(&realLength, image.data(), 4); });

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason; // a word of the explanation the reader gives
    };
    // Each case damages one thing so that a particular check has to catch it. Removing 3 bytes
    // breaks the block size, whereas removing a whole block of 8 passes that check and has to be
    // found in the compressed data.
    const Case cases[] = {
        {"empty", "", "multiple of 8"},
        {"not a multiple of 8", good.substr(0, good.size() - 3), "multiple of 8"},
        {"cut short by a block", good.substr(0, good.size() - 8), "damaged"},
        {"length one too long",
         reworked(good, [&](std::string& i) { setLength(i, realLength + 1); }), "length"},
        {"length one too short",
         reworked(good, [&](std::string& i) { setLength(i, realLength - 1); }), "length"},
        {"length 0", reworked(good, [](std::string& i) { setLength(i, 0); }), "0"},
        {"length beyond the data",
         reworked(good, [](std::string& i) { setLength(i, 0xFFFFFFF0u); }), "larger than the data"},
        {"non-zero padding", reworked(good, [](std::string& i) { i.back() = 1; }), "padding"},
        {"extra block", reworked(good + std::string(8, '\0'), [](std::string&) {}), "after"},
        {"corrupted stream", reworked(good, [](std::string& i) { i[8] ^= 0x55; }), ""},
        {"foreign key", *SystemDataFile::pack("clearOru\t1\n", "foobar"), ""},
        {"plain text", "clearOru\t1\n\0\0\0\0\0"s, ""},
    };
    for (const auto& c : cases) {
        test::writeFile(dir / "system.dat", c.bytes);
        VariableStore store(VariableScope::System);
        store.SetPath(dir.path(), "system.dat");
        store.setCipherKey(std::string(kKey));
        // A successful load would drop this entry. That it survives shows the file is judged
        // before the store is touched.
        store.Set("kept", "1");
        EXPECT_FALSE(store.Load()) << c.what;
        EXPECT_EQ(store.size(), 1u) << c.what; // the store is as it was
        EXPECT_TRUE(store.Has("kept")) << c.what;
        std::string why;
        // The same bytes go straight to the unpacking code, because Load only reports success or
        // failure and the explanation is available here.
        EXPECT_FALSE(SystemDataFile::unpack(c.bytes, kKey, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }

    VariableStore missing(VariableScope::System);
    missing.SetPath(dir.path(), "absent.dat");
    EXPECT_FALSE(missing.Load());
}

TEST(SystemDat, TextIsReadLineByLine) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // The parser hands over entries as it finds them, an empty name or value included; what
    // becomes of an empty value is left to the caller. Text is reported only once its line feed
    // arrives, so "b" with the value 2 is lost without one.
    const Case cases[] = {
        {"a\t1\nb\t2\n", {{"a", "1"}, {"b", "2"}}},
        {"a\tb\tc\n", {{"a", "bc"}}},       // further tabs are dropped
        {"abc\nde\tf\n", {{"abcde", "f"}}}, // a line without a tab feeds the next name
        {"a\t1\nb\t2", {{"a", "1"}}},       // the last entry needs its line feed
        {"a\t1\n\0b\t2\n"s, {{"a", "1"}}},  // the text ends at its zero byte
        {"\t1\n", {{"", "1"}}},
        {"a\t\n", {{"a", ""}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        SystemDataFile::parseText(
            c.text, [&](std::string_view n, std::string_view v) { got.emplace_back(n, v); });
        EXPECT_EQ(got, c.entries) << c.text;
    }
}

TEST(SystemDat, ErasedVariableIsAbsentFromTheNextFile) {
    test::TempDir dir;
    VariableStore store(VariableScope::System);
    store.SetPath(dir.path(), "system.dat");
    store.setCipherKey(std::string(kKey));
    store.Set("clearSawenn", "1");
    store.Set("Wind", "1");
    ASSERT_TRUE(store.Save());
    // Saving again after the erasure must write the whole file anew, since the old entry would
    // otherwise still be found in it.
    store.Set("clearSawenn", "");
    ASSERT_TRUE(store.Save());
    const auto text = SystemDataFile::unpack(test::readFile(dir / "system.dat"), kKey);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Wind\t1\n");
}

TEST(SystemDat, UnchangedStoreIsNeverRewritten) {
    test::TempDir dir;
    const auto file = dir / "system.dat";
    // Identifies the file by inode and by modification time in nanoseconds, so both a replacement
    // and a rewrite in place would be noticed.
    auto stamp = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return std::pair(st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
    };
    // First run: a variable is set; the store writes itself when it goes away.
    {
        // The block around the store matters: with SaveAtExit::Yes its destructor does the
        // writing, which must have happened before the first stamp is taken.
        VariableStore store(VariableScope::System, SaveAtExit::Yes);
        store.SetPath(dir.path(), "system.dat");
        store.setCipherKey(std::string(kKey));
        (void)store.Load();
        store.Set("clearTolmae", "1");
    }
    const auto first = stamp();
    // Two runs that change nothing: loaded, saved at `.chain` and at exit.
    for (int run = 0; run < 2; ++run) {
        VariableStore store(VariableScope::System, SaveAtExit::Yes);
        store.SetPath(dir.path(), "system.dat");
        store.setCipherKey(std::string(kKey));
        ASSERT_TRUE(store.Load());
        EXPECT_TRUE(store.Has("clearTolmae"));
        // Saving an unchanged store reports success although it leaves the file alone, so true
        // does not mean that something was written.
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(stamp(), first);
    // A run that changes something replaces the file (a new inode from the rename).
    {
        VariableStore store(VariableScope::System, SaveAtExit::Yes);
        store.SetPath(dir.path(), "system.dat");
        store.setCipherKey(std::string(kKey));
        ASSERT_TRUE(store.Load());
        store.Set("clearOru", "1");
    }
    // Only the inode is compared, because two writes in quick succession might carry the same
    // time.
    EXPECT_NE(stamp().first, first.first);
}

TEST(SystemDat, FailedSaveKeepsTheChangedMark) {
    test::TempDir dir;
    VariableStore store(VariableScope::System);
    store.SetPath(dir / "no-such-dir", "system.dat");
    store.setCipherKey(std::string(kKey));
    store.Set("clearLirra", "1");
    EXPECT_FALSE(store.Save());
    // Clearing the mark after a failed write would lose data: the next save would take the store
    // for unchanged, report success and write nothing. Here the second save, with a usable path,
    // still writes.
    EXPECT_TRUE(store.changed());
    store.SetPath(dir.path(), "system.dat");
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.changed());
}

TEST(SystemDat, UsesTheCompiledInKeyByDefault) {
    test::TempDir dir;
    const std::string key = SystemDataFile::defaultKey();
    ASSERT_EQ(key.size(), SystemDataFile::kKeyLength);
    VariableStore store(VariableScope::System);
    store.SetPath(dir.path(), "system.dat");
    // No key is set on this store, so a file that unpacks with defaultKey() shows that both sides
    // fall back on the same one.
    store.Set("a", "1");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(SystemDataFile::unpack(test::readFile(dir / "system.dat"), key), "a\t1\n");
}

// --- the variables section of a saved game ---

TEST(VariableSection, RoundTripAndMalformedSections) {
    VariableStore store(VariableScope::Game);
    store.Set("b", "two");
    // A tab inside a value survives in this format because a line is split at its first tab. The
    // system file differs: its parser drops further tabs.
    store.Set("a", "one\tstill one");
    std::string text;
    store.WriteSection(text);
    // Entries come out in name order, so "a" precedes "b" although it was set second.
    EXPECT_EQ(text, "<begin variables>\na\tone\tstill one\nb\ttwo\n<end variables>\n");

    // A line source over a text; copies share one position, as a reader would.
    auto linesOf = [](const std::string& all) {
        struct State {
            std::vector<std::string> lines;
            std::size_t next = 0;
        };
        auto state = std::make_shared<State>();
        std::size_t start = 0, end;
        // Only text closed by a line feed becomes a line; a remainder after the last one is not
        // delivered.
        while ((end = all.find('\n', start)) != std::string::npos) {
            state->lines.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        // The state is held by shared pointer, so the test can go on reading from its own source
        // after ReadSection, even if that worked on a copy. An empty optional signals the end of
        // input.
        return VariableStore::LineSource([state]() -> std::optional<std::string> {
            if (state->next == state->lines.size()) return std::nullopt;
            return state->lines[state->next++];
        });
    };

    VariableStore back(VariableScope::Game);
    Recorder rec(back);
    back.setListener(&rec);
    // Lines after the section belong to someone else and are not consumed.
    auto source = linesOf(text + "<begin backlog>\n");
    EXPECT_TRUE(back.ReadSection(source));
    EXPECT_EQ(back.entries(), store.entries());
    EXPECT_EQ(rec.events.size(), 2u);
    // The section takes four lines, from its begin line to its end line. Getting the fifth one now
    // proves that the reader stopped there.
    EXPECT_EQ(source(), "<begin backlog>");

    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::vector<std::string> names;
    };
    // A failed read is not undone: without an end line the result is false but "a" stays in the
    // store, unlike a failed system file load. A line without a tab is skipped, and an empty value
    // is accepted but leaves no variable, and neither makes the section invalid.
    const Case cases[] = {
        {"no begin line", "a\t1\n<end variables>\n", false, {}},
        {"begin not first", "\n<begin variables>\na\t1\n<end variables>\n", false, {}},
        {"no end line", "<begin variables>\na\t1\n", false, {"a"}},
        {"line without tab", "<begin variables>\nnotab\nb\t2\n<end variables>\n", true, {"b"}},
        {"empty value", "<begin variables>\nc\t\n<end variables>\n", true, {}},
    };
    for (const auto& c : cases) {
        VariableStore s(VariableScope::Game);
        EXPECT_EQ(s.ReadSection(linesOf(c.text)), c.ok) << c.what;
        std::vector<std::string> names;
        for (const auto& [name, value] : s.entries())
            names.push_back(name);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(VariableStore, ClearingBySetReachesOnlyTheClearedHook) {
    // This local type hides the recorder at the top of the file and also overrides
    // variableClearedBySet, so that an erasure and a clearing can be told apart.
    struct Recorder final : VariableListener {
        std::vector<std::string> calls;
        void variableSet(VariableScope, std::string_view n, std::string_view v) override {
            calls.push_back("set " + std::string(n) + "=" + std::string(v));
        }
        void variableErased(VariableScope, std::string_view n) override { calls.push_back("erased " + std::string(n)); }
        void variableClearedBySet(VariableScope, std::string_view n) override {
            calls.push_back("cleared " + std::string(n));
        }
    } recorder;
    VariableStore store(VariableScope::Game);
    store.setListener(&recorder);
    store.Set("a", "1", Notify::Yes);
    store.Set("a", "", Notify::Yes);
    store.Set("b", "", Notify::Yes); // absent: nothing to report
    store.Set("c", "2", Notify::No);
    store.Set("c", "", Notify::No);  // unnotified sets stay silent
    // Clearing "a" must reach the one hook and not variableErased as well, otherwise a listener
    // that handles both would act twice on a single change.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"set a=1", "cleared a"}));
}
