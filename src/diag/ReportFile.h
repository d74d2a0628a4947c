#pragma once

#include "util/AtomicFile.h"

#include <filesystem>
#include <string_view>

namespace quilla::diag {

// The report being written: pieces of text appended one after another to a
// temporary file beside the report, which becomes the report only when the
// last piece is in. A crash part-way therefore leaves no half report (the
// next start writes a whole one), where appending to the report itself would.
class ReportFile {
  public:
    // One formatted piece is at most this many bytes (Shift-JIS), as the
    // report's line buffer holds; longer text is cut at a character boundary.
    static constexpr std::size_t kPieceLimit = 2047;

    explicit ReportFile(std::filesystem::path target) : file_(std::move(target)) {}

    [[nodiscard]] bool open() { return file_.open(); }
    // Formats `format` (UTF-8, printf style) and appends it in Shift-JIS.
    [[gnu::format(printf, 2, 3)]] void append(const char* format, ...);
    // Appends bytes as they are (already Shift-JIS or ASCII).
    void appendRaw(std::string_view bytes);
    // Makes the written text the report. False when any write failed.
    [[nodiscard]] bool commit() { return file_.commit(); }

  private:
    AtomicFile file_;
};

} // namespace quilla::diag
