#include "platform/FrameTimeLog.h"

namespace quilla::platform {

FrameTimeLog::~FrameTimeLog() {
    if (file_)
        std::fclose(file_);
}

bool FrameTimeLog::open(const std::string& path) {
    if (file_)
        std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    // Line by line, so that a program ended by force leaves a whole trace.
    if (file_)
        std::setvbuf(file_, nullptr, _IOLBF, 0);
    any_ = false;
    return file_ != nullptr;
}

void FrameTimeLog::shown(Clock::time_point when) {
    if (!file_)
        return;
    const double ms = any_ ? std::chrono::duration<double, std::milli>(when - last_).count() : 0.0;
    std::fprintf(file_, "%.3f\n", ms);
    last_ = when;
    any_ = true;
}

} // namespace quilla::platform
