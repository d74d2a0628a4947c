#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace quilla::platform {

// The frame-time trace: one line per picture shown in the window, the
// milliseconds since the one before (the first line 0), with three decimals.
// Even steps in a cross-fade or a scroll show as even numbers; a stall as one
// large one.
class FrameTimeLog {
  public:
    using Clock = std::chrono::steady_clock;

    FrameTimeLog() = default;
    ~FrameTimeLog();
    FrameTimeLog(const FrameTimeLog&) = delete;
    FrameTimeLog& operator=(const FrameTimeLog&) = delete;

    // Starts writing to `path` (replacing it). False when it cannot be made.
    [[nodiscard]] bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void shown(Clock::time_point when);

  private:
    std::FILE* file_ = nullptr;
    Clock::time_point last_{};
    bool any_ = false;
};

} // namespace quilla::platform
