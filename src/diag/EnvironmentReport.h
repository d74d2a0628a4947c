#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quilla::diag {

class SystemQuery;
class ReportDrawing;
class ReportFile;

// Whether Shift is held at start-up (it skips the report).
enum class ShiftKey { Up, Held };

enum class ReportOutcome {
    Written,
    AlreadyExists, // a report is there: nothing is written again
    ShiftHeld,
    WriteFailed, // the file could not be made; nothing was left behind
};

// The header the program writes at the top of the report (UTF-8).
std::string_view reportHeaderText();

// "report.txt" in the save directory: written once, on the first start, to
// describe the machine for support: the system version, memory, processor,
// drawing and sound devices and three drawing timings. All text is
// Shift-JIS. Failures inside it become lines of the report; it never stops
// the start-up.
class EnvironmentReport {
  public:
    static constexpr const char* kFileName = "report.txt";
    static constexpr const char* kDefaultPicture = "b_st_feldra1_akire.png";
    static constexpr const char* kLoadPicture = "topmenu.png";
    static constexpr int kFillRepeats = 20;
    static constexpr int kBlendRepeats = 200;

    // `drawing` may be null (the display is not set up yet).
    EnvironmentReport(const std::filesystem::path& saveDirectory, SystemQuery& system,
                      ReportDrawing* drawing);

    // Writes the report unless Shift is held or one exists. `header` is
    // UTF-8; `pictureName` chooses the picture of the blending timing (empty:
    // kDefaultPicture).
    [[nodiscard]] ReportOutcome write(std::string_view header, ShiftKey shift,
                                      std::string_view pictureName = {});

    const std::filesystem::path& path() const { return path_; }

  private:
    void writeOs(ReportFile& out);
    void writeMemory(ReportFile& out);
    void writeProcessor(ReportFile& out);
    void writeDevices(ReportFile& out);
    void writeDrawing(ReportFile& out, std::string_view pictureName);

    void stopwatchStart();
    void stopwatchLine(ReportFile& out, const char* label);

    std::filesystem::path path_;
    SystemQuery& system_;
    ReportDrawing* drawing_;
    std::uint64_t stopwatchStart_ = 0;
};

} // namespace quilla::diag
