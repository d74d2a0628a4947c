/*
 * Runs the machine report against scripted answers and checks the file it leaves behind.
 * FakeSystem answers for the operating system, processor, device lists and clock, and FakeDrawing
 * for the display; a test adjusts their public fields and then calls write(), which turns the
 * answers into lines of text. The fakes are declared before the report that uses them, so they
 * outlive it. The file is in Shift-JIS, so most comparisons go through a conversion to UTF-8,
 * while length checks use the raw bytes. The last two tests leave the fakes aside and exercise the
 * real Linux query.
 */
#include "diag/EnvironmentReport.h"
#include "diag/LinuxSystemQuery.h"
#include "diag/ReportDrawing.h"
#include "diag/SystemQuery.h"
#include "media/surface/Surface.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <map>

namespace quilla::diag {
namespace {

using test::readFile;
using test::TempDir;

// Register values holding four characters each, as CPUID returns text.
std::uint32_t chars(const char* four) {
    // The first character goes into the lowest byte, so "Genu" becomes 0x756E6547. Casting to an
    // unsigned byte first keeps a negative char from spreading its sign bits over the other three.
    // Exactly four characters are read, and no terminator is needed.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(four[i])) << (8 * i);
    return v;
}

// Holds one complete, plausible machine by default, so a test changes just the answer it is about.
// Processor registers are kept by leaf number, as the real instruction is addressed.
class FakeSystem final : public SystemQuery {
  public:
    FakeSystem() {
        setVendor("GenuineIntel", 0x16);
        // The registers are in EAX, EBX, ECX, EDX order. EBX carries the logical processor count,
        // 12, from bit 16 up. The EDX bits announce CMOV (15), MMX (23), SSE (25), SSE2 (26) and
        // hyper-threading (28).
        leaves[1] = {0x000906EA, 12u << 16, 0,
                     (1u << 15) | (1u << 23) | (1u << 25) | (1u << 26) | (1u << 28)};
        // EAX gives the highest extended leaf. It must be at least 0x80000004, where the last part
        // of the brand text is, or the brand is not read.
        leaves[0x80000000u] = {0x80000008u, 0, 0, 0};
        setBrand("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    }
    // Vendor text in EBX, EDX, ECX order.
    void setVendor(const char* twelve, std::uint32_t maxLeaf) {
        // The initialiser follows register order, which swaps the last two pieces of text: for
        // GenuineIntel, EBX holds "Genu", ECX "ntel" and EDX "ineI".
        leaves[0] = {maxLeaf, chars(twelve), chars(twelve + 8), chars(twelve + 4)};
    }
    void setBrand(std::string text) {
        // The brand fills three leaves of four registers with four characters each, 48 bytes in
        // all. Shorter text is padded with zeros and longer text is cut. With i = 1, leaf
        // 0x80000003 takes bytes 16 to 31.
        text.resize(48, '\0');
        for (std::uint32_t i = 0; i < 3; ++i) {
            const char* p = text.data() + 16 * i;
            leaves[0x80000002u + i] = {chars(p), chars(p + 4), chars(p + 8), chars(p + 12)};
        }
    }

    std::optional<OsVersion> osVersion() override { return os; }
    MemoryStatus memoryStatus() override { return memory; }
    bool cpuidSupported() override { return cpuidOk; }
    CpuidRegisters cpuid(std::uint32_t leaf) override {
        // find() is used because operator[] would add an entry for each leaf asked about. An
        // unlisted leaf gives default registers.
        auto it = leaves.find(leaf);
        return it == leaves.end() ? CpuidRegisters{} : it->second;
    }
    std::optional<std::vector<DeviceEntry>> videoDevices() override { return video; }
    std::optional<std::vector<DeviceEntry>> soundDevices() override { return sound; }
    // Every reading is `step` later than the one before.
    std::uint64_t monotonicNanoseconds() override { return now += step; }

    // The final 2 is the platform number, which the report prints as WIN32_NT.
    std::optional<OsVersion> os = OsVersion{10, 0, 19045, "Service Pack 1", 2};
    // After the load in percent, the sizes are in bytes, while the report divides by 1024: 16 GiB
    // plus 1023 bytes prints as 16777216, and 128 TiB as 137438953472. The report prints them in
    // this same order.
    MemoryStatus memory{42,
                        (16ull << 30) + 1023, // the low 10 bits are dropped
                        5ull << 30,
                        128ull << 40, // beyond 32 bits of kilobytes
                        100ull << 30,
                        2ull << 30};
    bool cpuidOk = true;
    std::map<std::uint32_t, CpuidRegisters> leaves;
    // No value means that the enumeration failed, and the report then has a failure line where the
    // devices would be.
    std::optional<std::vector<DeviceEntry>> video = std::vector<DeviceEntry>{{"Display 0", "x11"}};
    std::optional<std::vector<DeviceEntry>> sound =
        std::vector<DeviceEntry>{{"Built-in Audio", "pulseaudio"}, {"HDMI", "pulseaudio"}};
    std::uint64_t now = 0;
    // In nanoseconds, so two readings in a row are exactly 3 ms apart. A measurement that reads
    // the clock once before and once after its work is reported as 3 msec, however long it really
    // took.
    std::uint64_t step = 3'000'000;
};

// A display with an 800 x 600 back buffer whose picture loads can be made to fail.
class FakeDrawing final : public ReportDrawing {
  public:
    // EXPECT is used because ASSERT returns from the enclosing function with a value-less return,
    // which a constructor does not allow.
    FakeDrawing() { EXPECT_TRUE(back.Create(800, 600, 32)); }
    Surface* backBuffer() override { return &back; }
    void presentFrame() override { ++presents; }
    bool loadPicture(Surface& into, std::string_view name, ReportPicture kind) override {
        // The name is recorded before the outcome is decided, so refused loads show up in the list
        // too.
        requested.emplace_back(name);
        // Each kind has its own switch, so one load can fail while the other works. A refused load
        // leaves the target surface untouched.
        const bool ok = kind == ReportPicture::Standing ? standingLoads : opaqueLoads;
        if (ok && into.Create(kind == ReportPicture::Standing ? 10 : 800,
                              kind == ReportPicture::Standing ? 10 : 600, 32))
            into.FillRect(0x0000FF, 255); // red
        return ok;
    }

    Surface back;
    int presents = 0;
    bool standingLoads = true;
    bool opaqueLoads = true;
    std::vector<std::string> requested;
};

// The report as UTF-8, after checking that it is stored in Shift-JIS.
std::string reportText(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    const std::string utf8 = sjis::toUtf8(bytes);
    EXPECT_EQ(sjis::fromUtf8(utf8), bytes);
    return utf8;
}

// Returns the text from the title up to, but not including, the next heading, so callers must
// expect the title in the result. If either is absent, the result is a marker that matches no
// expected section, and the comparison fails instead of substr throwing.
std::string section(const std::string& text, const std::string& title, const std::string& next) {
    const auto from = text.find(title);
    const auto to = text.find(next, from);
    if (from == std::string::npos || to == std::string::npos) return "<missing>";
    return text.substr(from, to - from);
}

TEST(EnvironmentReport, WritesEverySectionInShiftJis) {
    TempDir dir;
    FakeSystem system;
    // With no drawing object, the drawing section shrinks to the one line saying that DirectDraw
    // is not initialised.
    EnvironmentReport report(dir.path(), system, nullptr);
    ASSERT_EQ(report.write(reportHeaderText(), ShiftKey::Up), ReportOutcome::Written);
    EXPECT_EQ(report.path(), dir / "report.txt");

    // The processor numbers come from the low digits of the signature 0x000906EA: A is the
    // stepping, E the model and 6 the family. The 9 further up appears in the signature line and
    // is not added to the model number.
    const std::string expected =
        std::string(reportHeaderText()) +
        "● OS Version\n"
        "　OS Version is 10.0 (build19045) [Service Pack 1] platform:WIN32_NT\n"
        "\n"
        "● メモリ容量\n"
        "　現在のメモリ使用量 : 42 パーセント\n"
        "　物理メモリ量 : 16777216 キロバイト\n"
        "　空きメモリ量 : 5242880 キロバイト\n"
        "　仮想メモリ量 : 137438953472 キロバイト\n"
        "　空き仮想メモリ量 : 104857600 キロバイト\n"
        "　ページファイル : 2097152 キロバイト\n"
        "\n"
        "● プロセッサ\n"
        "　ベンダID : [GenuineIntel]\n"
        "　ブランド : [Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz]\n"
        "　シグネチャ : $000906EA\n"
        "　ステッピングID : $0A\n"
        "　モデル番号 : $0E\n"
        "　ファミリ・コード : $06\n"
        "　CMOV命令が使用可能です.\n"
        "　MMX命令が使用可能です.\n"
        "　SSE命令が使用可能です.\n"
        "　SSE2命令が使用可能です.\n"
        "　ハイパー・スレッド・テクノロジをサポートしています.\n"
        "\n"
        "● DirectDraw Devices\n"
        "　　Display 0, x11\n"
        "\n"
        "● DirectSound Devices\n"
        "　　Built-in Audio, pulseaudio\n"
        "　　HDMI, pulseaudio\n"
        "\n"
        "● 描画能力\n"
        "　DirectDrawが初期化されていません.\n"
        "\n"
        "テスト終了\n";
    EXPECT_EQ(reportText(report.path()), expected);
    // The header names the support address and ends in three line breaks.
    EXPECT_NE(reportHeaderText().find("support@quilla.invalid"), std::string_view::npos);
    EXPECT_TRUE(reportHeaderText().ends_with("。\n\n\n"));
}

TEST(EnvironmentReport, WrittenOnceAndNeverWhileShiftIsHeld) {
    TempDir dir;
    FakeSystem system;
    {
        EnvironmentReport report(dir.path(), system, nullptr);
        // A held Shift key stops the write before a file is created, and it is not remembered: the
        // same object writes normally on the next call.
        EXPECT_EQ(report.write("head\n", ShiftKey::Held), ReportOutcome::ShiftHeld);
        EXPECT_FALSE(std::filesystem::exists(report.path()));
        ASSERT_EQ(report.write("first\n", ShiftKey::Up), ReportOutcome::Written);
    }
    // A new object has no memory of the earlier write, so the refusal below must come from the
    // file on disk.
    EnvironmentReport again(dir.path(), system, nullptr);
    const std::string before = readFile(again.path());
    system.os.reset(); // a different machine would write differently
    EXPECT_EQ(again.write("second\n", ShiftKey::Up), ReportOutcome::AlreadyExists);
    EXPECT_EQ(readFile(again.path()), before);
    EXPECT_TRUE(before.starts_with("first\n"));
    // Nothing but the report is left in the directory.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);

    // A file put there by the player counts as a report too.
    TempDir other;
    test::writeFile(other / "report.txt", "mine");
    EnvironmentReport theirs(other.path(), system, nullptr);
    EXPECT_EQ(theirs.write("x", ShiftKey::Up), ReportOutcome::AlreadyExists);
    EXPECT_EQ(readFile(other / "report.txt"), "mine");
}

TEST(EnvironmentReport, UnwritableDirectoryLeavesNothing) {
    TempDir dir;
    FakeSystem system;
    EnvironmentReport report(dir / "missing", system, nullptr);
    EXPECT_EQ(report.write("x", ShiftKey::Up), ReportOutcome::WriteFailed);
    // The failed write must not create the directory as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(EnvironmentReport, HeaderIsTextNotAFormat) {
    TempDir dir;
    FakeSystem system;
    EnvironmentReport report(dir.path(), system, nullptr);
    // Used as a printf format, this text would fetch arguments that were never passed, and %n
    // would even write through one. It must be copied character by character.
    ASSERT_EQ(report.write("100% done %s %d %n\n", ShiftKey::Up), ReportOutcome::Written);
    EXPECT_TRUE(reportText(report.path()).starts_with("100% done %s %d %n\n● OS Version\n"));
}

TEST(EnvironmentReport, ProcessorVariants) {
    struct Case {
        const char* name;
        bool supported;
        const char* vendor;
        std::uint32_t maxLeaf;
        std::uint32_t features; // EDX of leaf 1
        // Shifted into EBX of leaf 1 below, where the processor count starts at bit 16.
        std::uint32_t logical;
        const char* section; // after the title line
    };
    // Without CPUID there is a single line; with a highest leaf of 0 not even the vendor is
    // printed. The vendor text ends at the first digit, so "Vortex86 SoC" becomes "Vortex". The
    // brand is printed for GenuineIntel and AuthenticAMD but stays empty for the other two
    // vendors, although the fake holds a brand text in every case.
    const Case cases[] = {
        {"no CPUID", false, "GenuineIntel", 0x16, 0, 0, "　CPUIDがサポートされません.\n\n"},
        {"no leaf 1", true, "GenuineIntel", 0, 0, 0, "\n"},
        {"other vendor: empty brand", true, "CyrixInstead", 1, 0, 0,
         "　ベンダID : [CyrixInstead]\n　ブランド : []\n　シグネチャ : $000906EA\n"
         "　ステッピングID : $0A\n　モデル番号 : $0E\n　ファミリ・コード : $06\n\n"},
        {"vendor stops at a digit", true, "Vortex86 SoC", 1, 1u << 15, 0,
         "　ベンダID : [Vortex]\n　ブランド : []\n　シグネチャ : $000906EA\n"
         "　ステッピングID : $0A\n　モデル番号 : $0E\n　ファミリ・コード : $06\n"
         "　CMOV命令が使用可能です.\n\n"},
        {"one logical processor", true, "AuthenticAMD", 1, 1u << 28, 1,
         "　ベンダID : [AuthenticAMD]\n　ブランド : [Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz]\n"
         "　シグネチャ : $000906EA\n　ステッピングID : $0A\n　モデル番号 : $0E\n　ファミリ・コード "
         ": $06\n"
         "　ハイパー・スレッド・テクノロジをサポートしていません.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FakeSystem system;
        system.cpuidOk = c.supported;
        system.setVendor(c.vendor, c.maxLeaf);
        // EAX of leaf 1 is left alone, so all cases share one signature. The hyper-threading bit
        // is not enough by itself: with a count of 1 the report says it is not supported, and with
        // the bit clear it has no line about it.
        system.leaves[1].edx = c.features;
        system.leaves[1].ebx = c.logical << 16;
        EnvironmentReport report(dir.path(), system, nullptr);
        ASSERT_EQ(report.write("", ShiftKey::Up), ReportOutcome::Written);
        EXPECT_EQ(section(reportText(report.path()), "● プロセッサ\n", "● DirectDraw"),
                  std::string("● プロセッサ\n") + c.section);
    }
    // A short extended range reads no brand even for a known vendor.
    TempDir dir;
    FakeSystem system;
    // One leaf short of the last brand part at 0x80000004. The two leaves that could be read must
    // not give a partial brand.
    system.leaves[0x80000000u].eax = 0x80000003u;
    EnvironmentReport report(dir.path(), system, nullptr);
    ASSERT_EQ(report.write("", ShiftKey::Up), ReportOutcome::Written);
    EXPECT_NE(reportText(report.path()).find("　ブランド : []\n"), std::string::npos);
}

// All three queries fail in one run and write() still succeeds, so a failure costs its own section
// and no more. The exact layout matters: the OS failure has no blank line after it, and only the
// DirectDraw failure is indented.
TEST(EnvironmentReport, QueryFailuresBecomeLines) {
    TempDir dir;
    FakeSystem system;
    system.os.reset();
    system.video.reset();
    system.sound.reset();
    EnvironmentReport report(dir.path(), system, nullptr);
    ASSERT_EQ(report.write("", ShiftKey::Up), ReportOutcome::Written);
    const std::string text = reportText(report.path());
    EXPECT_TRUE(text.starts_with(
        "● OS Version\nTestOSVersion() : can't get windows version.\n● メモリ容量\n"));
    EXPECT_NE(text.find("● DirectDraw Devices\n　DirectDrawEnumerateEx() failed.\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("● DirectSound Devices\nDirectSoundEnumerate() failed.\n\n"),
              std::string::npos);
}

TEST(EnvironmentReport, OverlongPieceIsCutToTheLineBuffer) {
    TempDir dir;
    FakeSystem system;
    system.video = std::vector<DeviceEntry>{{std::string(3000, 'x'), "drv"}};
    EnvironmentReport report(dir.path(), system, nullptr);
    ASSERT_EQ(report.write("", ShiftKey::Up), ReportOutcome::Written);
    const std::string bytes = readFile(report.path());
    const std::string lead = sjis::fromUtf8("● DirectDraw Devices\n");
    // The limit counts bytes, not characters, so the raw Shift-JIS file is measured. start is the
    // first byte after the heading line, and next is the line break that closes the section.
    const auto start = bytes.find(lead) + lead.size();
    const auto next = bytes.find(sjis::fromUtf8("\n● DirectSound"));
    // 2047 bytes: the two full-width spaces (4 bytes) and 2043 of the name;
    // the section's closing line break follows at once.
    EXPECT_EQ(next - start, 2047u);
    // The driver name comes after the cut, as do the comma before it and the line's own line
    // break.
    EXPECT_EQ(bytes.find("drv"), std::string::npos);
}

TEST(EnvironmentReport, DrawingTimings) {
    TempDir dir;
    FakeSystem system;
    FakeDrawing drawing;
    EnvironmentReport report(dir.path(), system, &drawing);
    ASSERT_EQ(report.write("", ShiftKey::Up), ReportOutcome::Written);
    // The 20 and 200 rounds are each timed as a whole. Reading the clock inside a loop would add 3
    // ms per reading and change these figures.
    EXPECT_EQ(section(reportText(report.path()), "● 描画能力\n", "テスト終了"),
              "● 描画能力\n"
              "　RGB色深度 : 32 bits/pixel.\n"
              "　フィルレート(800x600, 20times) : 3 msec\n"
              "　合成(メモリ上, 200 times) : 3 msec\n"
              "　画像ロード（メモリ上, 800x600pixel） : 3 msec\n"
              "\n");
    // One frame is shown for each of the 20 fill rounds. Blending and loading work in memory and
    // show none.
    EXPECT_EQ(drawing.presents, 20);
    // The order is part of the check: first the standing picture, under its default name because
    // write() got no third argument, then the full-size one.
    EXPECT_EQ(drawing.requested,
              (std::vector<std::string>{"b_st_feldra1_akire.png", "topmenu.png"}));
    // The blended pictures are cleared away again.
    EXPECT_EQ(drawing.back.GetPixelRaw(5, 5), 0xFF000000u);
}

TEST(EnvironmentReport, DrawingFailures) {
    {
        TempDir dir;
        FakeSystem system;
        FakeDrawing drawing;
        drawing.standingLoads = false;
        drawing.opaqueLoads = false;
        EnvironmentReport report(dir.path(), system, &drawing);
        // A failed standing picture replaces the blending time with an error line, and the report
        // goes on. A failed full-size picture keeps its time and gets an error line below it.
        ASSERT_EQ(report.write("", ShiftKey::Up, "other.png"), ReportOutcome::Written);
        EXPECT_EQ(section(reportText(report.path()), "　フィルレート", "テスト終了"),
                  "　フィルレート(800x600, 20times) : 3 msec\n"
                  "　テスト画像ロード失敗(1).\n"
                  "　画像ロード（メモリ上, 800x600pixel） : 3 msec\n"
                  "　　画像ロード失敗\n"
                  "\n");
        // The third argument of write() replaces the name of the standing picture, which is the
        // first one asked for.
        EXPECT_EQ(drawing.requested.front(), "other.png");
    }
    {
        TempDir dir;
        FakeSystem system;
        FakeDrawing drawing;
        // backBuffer() still returns a pointer, but to a surface without pixels. This differs from
        // having no drawing object: the section has another message and ends before the fill test,
        // so no frame is shown.
        drawing.back.Free();
        EnvironmentReport report(dir.path(), system, &drawing);
        ASSERT_EQ(report.write("", ShiftKey::Up), ReportOutcome::Written);
        EXPECT_EQ(section(reportText(report.path()), "● 描画能力\n", "テスト終了"),
                  "● 描画能力\n　GetSurfaceDesc() failed.\n\n");
        EXPECT_EQ(drawing.presents, 0);
    }
}

TEST(LinuxSystemQuery, ReleaseNumbers) {
    struct Case {
        const char* text;
        int major, minor, build;
    };
    for (const Case& c : {Case{"6.1.0-18-amd64", 6, 1, 0}, Case{"5.15.133.1-microsoft", 5, 15, 133},
                          Case{"4.19", 4, 19, 0}, Case{"", 0, 0, 0}, Case{"rc-1", 0, 0, 0},
                          // absurd numbers are bounded, never overflowed
                          Case{"99999999999999.2.3", 999'999'999, 2, 3}}) {
        // No case expects -1, so an output that is never assigned fails the comparison instead of
        // passing as 0.
        int major = -1, minor = -1, build = -1;
        parseRelease(c.text, major, minor, build);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(build, c.build);
    }
}

TEST(LinuxSystemQuery, AnswersFromThisMachine) {
    LinuxSystemQuery query;
    const auto os = query.osVersion();
    ASSERT_TRUE(os.has_value());
    EXPECT_NE(os->detail.find("Linux"), std::string::npos);
    const MemoryStatus memory = query.memoryStatus();
    // Real figures differ between machines, so these lines check only relations that must hold on
    // any of them.
    EXPECT_GT(memory.totalPhysical, 0u);
    EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
    EXPECT_LE(memory.load, 100u);
    EXPECT_FALSE(query.videoDevices().has_value()); // until the program hands them in
    query.setSoundDevices(std::vector<DeviceEntry>{{"a", "b"}});
    EXPECT_EQ(query.soundDevices()->size(), 1u);
    const auto first = query.monotonicNanoseconds();
    // Two quick readings may be equal, so the clock is required not to go back rather than to
    // advance.
    EXPECT_GE(query.monotonicNanoseconds(), first);
#if defined(__x86_64__)
    // Every 64-bit x86 processor has CPUID, so the answer can be demanded here; other builds leave
    // these lines out. EAX of leaf 0 is the highest basic leaf, and the signature and feature bits
    // need leaf 1.
    ASSERT_TRUE(query.cpuidSupported());
    EXPECT_GE(query.cpuid(0).eax, 1u);
#endif
}

} // namespace
} // namespace quilla::diag
