#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quilla::diag {

// The operating system's version. `platformId` uses the numbering the report
// prints (0 "WIN32s", 1 "WIN32_WINDOWS", 2 "WIN32_NT"); any other value
// prints "???".
struct OsVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    std::string detail; // UTF-8: the service-pack text, or its stand-in
    int platformId = -1;
};

// Memory figures in bytes (the report shows kilobytes).
struct MemoryStatus {
    unsigned load = 0; // percent in use
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availableVirtual = 0;
    std::uint64_t totalPageFile = 0;
};

struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// One drawing or sound device: what it is and which driver serves it (UTF-8).
struct DeviceEntry {
    std::string description;
    std::string driver;
};

// The questions the environment report asks the machine. The program uses
// LinuxSystemQuery; tests answer with fixed values.
class SystemQuery {
  public:
    virtual ~SystemQuery() = default;

    // None when the version cannot be read.
    virtual std::optional<OsVersion> osVersion() = 0;
    virtual MemoryStatus memoryStatus() = 0;
    // Whether the processor identification instruction exists.
    virtual bool cpuidSupported() = 0;
    // The registers after the identification instruction for `leaf`.
    virtual CpuidRegisters cpuid(std::uint32_t leaf) = 0;
    // The drawing and sound devices; none when they cannot be listed.
    virtual std::optional<std::vector<DeviceEntry>> videoDevices() = 0;
    virtual std::optional<std::vector<DeviceEntry>> soundDevices() = 0;
    // A monotonic time in nanoseconds, for the drawing timings.
    virtual std::uint64_t monotonicNanoseconds() = 0;
};

} // namespace quilla::diag
