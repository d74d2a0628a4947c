/*
 * Describes the machine in one text file, written piece by piece. write() decides whether to run
 * at all, then hands a single ReportFile to the section writers in a fixed order and commits it
 * last. The sections return nothing: what they can't find out becomes text, so only opening or
 * committing the file gives WriteFailed. Facts and clock readings come from the SystemQuery, the
 * surface under test from the ReportDrawing. The timings share one start time, so they can't be
 * nested.
 */
#include "diag/EnvironmentReport.h"

#include "diag/ReportDrawing.h"
#include "diag/ReportFile.h"
#include "diag/SystemQuery.h"
#include "media/surface/Surface.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace quilla::diag {

namespace {

using ull = unsigned long long;

// Rounds down: 2047 bytes give 1. The cast makes the type match %llu even where std::uint64_t is
// unsigned long.
ull kilobytes(std::uint64_t bytes) {
    return static_cast<ull>(bytes >> 10);
}

const char* platformName(int id) {
    switch (id) {
    case 0:
        return "WIN32s";
    case 1:
        return "WIN32_WINDOWS";
    case 2:
        return "WIN32_NT";
    // Also reached by the -1 that LinuxSystemQuery reports.
    default:
        return "???";
    }
}

// Lowest byte first, whatever the host's byte order: 0x756E6547 becomes "Genu". Writes exactly
// four bytes and no terminator, so `out` needs room for four.
void putRegister(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string_view reportHeaderText() {
    return "クイラベレトン レポートファイル（システム Ver.1.63）\n"
           "\n"
           "このファイルには、お使いのコンピュータの環境が記録されています。\n"
           "動作に問題がある場合は、DirectXの情報ファイル「DxDiag.txt」を作成し、\n"
           "このファイルと一緒にサポート窓口（support@quilla.invalid）までお送りください。\n"
           "\n"
           "「DxDiag.txt」の作成手順\n"
           "　1. 「スタート」メニューから「ファイル名を指定して実行」を選びます。\n"
           "　2. 「dxdiag」と入力して「OK」をクリックします。\n"
           "　3. 開いたウィンドウで「情報をすべて保存」をクリックし、ファイルを保存します。\n"
           "\n"
           "\n";
}

EnvironmentReport::EnvironmentReport(const std::filesystem::path& saveDirectory,
                                     SystemQuery& system, ReportDrawing* drawing)
    : path_(saveDirectory / kFileName), system_(system), drawing_(drawing) {}

ReportOutcome EnvironmentReport::write(std::string_view header, ShiftKey shift,
                                       std::string_view pictureName) {
    // Tested before the disk is touched, so a held Shift gives ShiftHeld even when a report
    // exists.
    if (shift == ShiftKey::Held) return ReportOutcome::ShiftHeld;
    // A report that can be read is never written again.
    if (std::FILE* existing = std::fopen(path_.c_str(), "rb")) {
        std::fclose(existing);
        return ReportOutcome::AlreadyExists;
    }
    // From here the text goes to a temporary file; path_ itself appears only through commit()
    // below.
    ReportFile out(path_);
    if (!out.open()) return ReportOutcome::WriteFailed;
    // The header is text, never a format: a "%" in it stays a "%".
    out.append("%s", std::string(header).c_str());
    writeOs(out);
    writeMemory(out);
    writeProcessor(out);
    writeDevices(out);
    writeDrawing(out, pictureName);
    out.append("テスト終了\n");
    // The section writers don't check their writes; a failed one shows up here, as a false
    // commit().
    return out.commit() ? ReportOutcome::Written : ReportOutcome::WriteFailed;
}

void EnvironmentReport::writeOs(ReportFile& out) {
    out.append("● OS Version\n");
    const auto version = system_.osVersion();
    // An empty optional ends this section only; write() carries on with memory.
    if (!version) {
        out.append("TestOSVersion() : can't get windows version.\n");
        return;
    }
    out.append("　OS Version is %d.%d (build%d) [%s] platform:", version->major, version->minor,
               version->build, version->detail.c_str());
    out.append("%s", platformName(version->platformId));
    out.append("\n\n");
}

void EnvironmentReport::writeMemory(ReportFile& out) {
    const MemoryStatus m = system_.memoryStatus();
    out.append("● メモリ容量\n");
    out.append("　現在のメモリ使用量 : %u パーセント\n", m.load);
    out.append("　物理メモリ量 : %llu キロバイト\n", kilobytes(m.totalPhysical));
    out.append("　空きメモリ量 : %llu キロバイト\n", kilobytes(m.availablePhysical));
    out.append("　仮想メモリ量 : %llu キロバイト\n", kilobytes(m.totalVirtual));
    out.append("　空き仮想メモリ量 : %llu キロバイト\n", kilobytes(m.availableVirtual));
    out.append("　ページファイル : %llu キロバイト\n", kilobytes(m.totalPageFile));
    out.append("\n");
}

void EnvironmentReport::writeProcessor(ReportFile& out) {
    out.append("● プロセッサ\n");
    if (!system_.cpuidSupported()) {
        out.append("　CPUIDがサポートされません.\n");
        out.append("\n");
        return;
    }
    const CpuidRegisters leaf0 = system_.cpuid(0);
    // Leaf 0 returns the highest basic leaf in eax. Below 1 there is no leaf 1 to read the
    // signature and features from, so the section ends after its heading.
    if (leaf0.eax < 1) {
        out.append("\n");
        return;
    }
    std::array<char, 12> vendor{};
    // The vendor text is spread over ebx, edx, ecx in that order, not alphabetically: "Genu",
    // "ineI", "ntel".
    putRegister(&vendor[0], leaf0.ebx);
    putRegister(&vendor[4], leaf0.edx);
    putRegister(&vendor[8], leaf0.ecx);
    const CpuidRegisters leaf1 = system_.cpuid(1);

    std::array<char, 48> brand{};
    const std::string_view vendorText(vendor.data(), vendor.size());
    if (vendorText == "GenuineIntel" || vendorText == "AuthenticAMD") {
        // Leaf 0x80000000 returns the highest extended leaf. The brand text needs 0x80000002 to
        // 0x80000004, so the limit must be above 0x80000003. Otherwise `brand` stays all zero and
        // its brackets are printed empty.
        if (system_.cpuid(0x80000000u).eax > 0x80000003u) {
            for (std::uint32_t i = 0; i < 3; ++i) {
                // Each leaf fills 16 bytes: i = 2 reads 0x80000004 into brand[32] to brand[47],
                // the end of the array.
                const CpuidRegisters r = system_.cpuid(0x80000002u + i);
                putRegister(&brand[16 * i + 0], r.eax);
                putRegister(&brand[16 * i + 4], r.ebx);
                putRegister(&brand[16 * i + 8], r.ecx);
                putRegister(&brand[16 * i + 12], r.edx);
            }
        }
    }

    // The identification texts are written byte by byte as the processor
    // gives them, up to the first byte that cannot belong to them.
    out.append("　ベンダID : [");
    for (char c : vendor) {
        if (c < 'A' || c > 'z') break;
        out.appendRaw(std::string_view(&c, 1));
    }
    out.append("]\n");
    out.append("　ブランド : [");
    for (char c : brand) {
        // A brand that fills all 48 bytes has no zero; the loop then ends with the array.
        if (c == 0) break;
        out.appendRaw(std::string_view(&c, 1));
    }
    out.append("]\n");

    const std::uint32_t signature = leaf1.eax;
    // The three lines below take four bits each from this value: $000006FB gives stepping $0B,
    // model $0F and family $06.
    out.append("　シグネチャ : $%08X\n", signature);
    out.append("　ステッピングID : $%02X\n", signature & 0xF);
    out.append("　モデル番号 : $%02X\n", (signature >> 4) & 0xF);
    out.append("　ファミリ・コード : $%02X\n", (signature >> 8) & 0xF);

    const std::uint32_t features = leaf1.edx;
    const auto has = [features](int bit) { return (features >> bit) & 1u; };
    if (has(15)) out.append("　CMOV命令が使用可能です.\n");
    if (has(23)) out.append("　MMX命令が使用可能です.\n");
    if (has(25)) out.append("　SSE命令が使用可能です.\n");
    if (has(26)) out.append("　SSE2命令が使用可能です.\n");
    if (has(28)) {
        // Bits 16 to 23 of ebx hold a logical processor count, which means something only when
        // feature bit 28 is set. With ebx 0x00020800 the count is 2 and the first line is chosen;
        // a count of 0 or 1 chooses the second.
        const std::uint32_t logical = (leaf1.ebx >> 16) & 0xFF;
        if (logical > 1)
            out.append("　ハイパー・スレッド・テクノロジをサポートしています.\n");
        else
            out.append("　ハイパー・スレッド・テクノロジをサポートしていません.\n");
    }
    out.append("\n");
}

void EnvironmentReport::writeDevices(ReportFile& out) {
    out.append("● DirectDraw Devices\n");
    // An empty list isn't a failure: it leaves the heading with no entries, while an empty
    // optional prints the failure line.
    if (const auto video = system_.videoDevices()) {
        for (const DeviceEntry& d : *video)
            out.append("　　%s, %s\n", d.description.c_str(), d.driver.c_str());
    } else {
        out.append("　DirectDrawEnumerateEx() failed.\n");
    }
    out.append("\n");

    out.append("● DirectSound Devices\n");
    if (const auto sound = system_.soundDevices()) {
        for (const DeviceEntry& d : *sound)
            out.append("　　%s, %s\n", d.description.c_str(), d.driver.c_str());
    } else {
        out.append("DirectSoundEnumerate() failed.\n");
    }
    out.append("\n");
}

void EnvironmentReport::writeDrawing(ReportFile& out, std::string_view pictureName) {
    out.append("● 描画能力\n");
    // Order matters: the pointer is checked here before valid() and bitsPerPixel() are called
    // through it. Either early return skips all three timings.
    if (!drawing_ || !drawing_->backBuffer()) {
        out.append("　DirectDrawが初期化されていません.\n\n");
        return;
    }
    if (!drawing_->backBuffer()->valid()) {
        out.append("　GetSurfaceDesc() failed.\n\n");
        return;
    }
    out.append("　RGB色深度 : %d bits/pixel.\n", drawing_->backBuffer()->bitsPerPixel());

    stopwatchStart();
    for (int i = 0; i < kFillRepeats; ++i) {
        // The buffer is fetched anew each round, so one that turns null is skipped instead of
        // dereferenced. The time covers presentFrame() as well as the fill.
        if (Surface* back = drawing_->backBuffer()) back->FillRect(0x000000, 255);
        drawing_->presentFrame();
    }
    stopwatchLine(out, "　フィルレート(800x600, 20times)");

    Surface scratch;
    const std::string name(pictureName.empty() ? std::string_view(kDefaultPicture) : pictureName);
    // A failed load costs only the blending line; the load timing below still runs.
    if (!drawing_->loadPicture(scratch, name, ReportPicture::Standing)) {
        out.append("　テスト画像ロード失敗(1).\n");
    } else {
        stopwatchStart();
        for (int i = 0; i < kBlendRepeats; ++i) {
            if (Surface* back = drawing_->backBuffer()) back->AlphaBlit(scratch, i, i);
        }
        // Loading came before stopwatchStart(), so this time holds the blending alone.
        stopwatchLine(out, "　合成(メモリ上, 200 times)");
    }

    stopwatchStart();
    const bool loaded = drawing_->loadPicture(scratch, kLoadPicture, ReportPicture::Opaque);
    // Printed before `loaded` is looked at, so a failed load still shows the time it took,
    // followed by the failure line.
    stopwatchLine(out, "　画像ロード（メモリ上, 800x600pixel）");
    if (!loaded) out.append("　　画像ロード失敗\n");

    // Blanks what the blending left in the back buffer; nothing is presented here.
    if (Surface* back = drawing_->backBuffer()) back->FillRect(0x000000, 255);
    out.append("\n");
}

void EnvironmentReport::stopwatchStart() {
    stopwatchStart_ = system_.monotonicNanoseconds();
}

void EnvironmentReport::stopwatchLine(ReportFile& out, const char* label) {
    // Read first, so that formatting and writing the line aren't counted.
    const std::uint64_t now = system_.monotonicNanoseconds();
    // The difference is unsigned: a clock reading below the start would wrap to a huge value, so
    // it counts as 0.
    const std::uint64_t elapsed = now >= stopwatchStart_ ? now - stopwatchStart_ : 0;
    // Whole milliseconds, rounded down: 12,999,999 ns prints 12. The cap keeps the value within
    // the int that %d expects.
    out.append("%s : %d msec\n", label,
               static_cast<int>(std::min<std::uint64_t>(elapsed / 1'000'000, 0x7FFFFFFF)));
}

} // namespace quilla::diag
