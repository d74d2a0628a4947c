#pragma once

#include "diag/SystemQuery.h"

namespace quilla::diag {

// Answers from the running system: uname for the version, sysinfo for memory,
// CPUID on x86 processors and a steady clock. The device lists come from the
// window system's layer, which engine code does not reach: the program hands
// them in; until it does they count as not listable.
class LinuxSystemQuery final : public SystemQuery {
  public:
    void setVideoDevices(std::optional<std::vector<DeviceEntry>> devices) {
        video_ = std::move(devices);
    }
    void setSoundDevices(std::optional<std::vector<DeviceEntry>> devices) {
        sound_ = std::move(devices);
    }

    std::optional<OsVersion> osVersion() override;
    MemoryStatus memoryStatus() override;
    bool cpuidSupported() override;
    CpuidRegisters cpuid(std::uint32_t leaf) override;
    std::optional<std::vector<DeviceEntry>> videoDevices() override { return video_; }
    std::optional<std::vector<DeviceEntry>> soundDevices() override { return sound_; }
    std::uint64_t monotonicNanoseconds() override;

  private:
    std::optional<std::vector<DeviceEntry>> video_;
    std::optional<std::vector<DeviceEntry>> sound_;
};

// Reads "major.minor.build" from the front of a kernel release text such as
// "6.1.0-18-amd64"; missing numbers stay 0.
void parseRelease(const std::string& release, int& major, int& minor, int& build);

} // namespace quilla::diag
