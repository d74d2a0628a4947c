#include "diag/LinuxSystemQuery.h"

#include <algorithm>
#include <chrono>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define QUILLA_HAVE_CPUID 1
#endif

namespace quilla::diag {

void parseRelease(const std::string& release, int& major, int& minor, int& build) {
    int* fields[] = {&major, &minor, &build};
    for (int* field : fields)
        *field = 0;
    std::size_t i = 0;
    for (int* field : fields) {
        if (i >= release.size() || release[i] < '0' || release[i] > '9') return;
        long value = 0;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
            value = std::min<long>(value * 10 + (release[i] - '0'), 999'999'999);
            ++i;
        }
        *field = static_cast<int>(value);
        if (i >= release.size() || release[i] != '.') return;
        ++i;
    }
}

std::optional<OsVersion> LinuxSystemQuery::osVersion() {
    utsname name{};
    if (::uname(&name) != 0) return std::nullopt;
    OsVersion version;
    parseRelease(name.release, version.major, version.minor, version.build);
    // The bracketed text names the system in full, as the service-pack text
    // would on the system the report was first written for.
    version.detail =
        std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
    version.platformId = -1; // none of the three numbered platforms
    return version;
}

MemoryStatus LinuxSystemQuery::memoryStatus() {
    MemoryStatus status;
#ifndef __linux__
    // Not the Linux kernel (the browser build): the memory is not known.
    return status;
#else
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return status;
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    const std::uint64_t total = std::uint64_t(info.totalram) * unit;
    const std::uint64_t available = (std::uint64_t(info.freeram) + info.bufferram) * unit;
    const std::uint64_t swapTotal = std::uint64_t(info.totalswap) * unit;
    const std::uint64_t swapFree = std::uint64_t(info.freeswap) * unit;
    status.totalPhysical = total;
    status.availablePhysical = available;
    status.load =
        total ? static_cast<unsigned>((total - std::min(available, total)) * 100 / total) : 0;
    // Virtual memory is what can be committed: memory and swap together; the
    // page file is the swap space.
    status.totalVirtual = total + swapTotal;
    status.availableVirtual = available + swapFree;
    status.totalPageFile = swapTotal;
    return status;
#endif
}

bool LinuxSystemQuery::cpuidSupported() {
#if defined(__x86_64__)
    return true; // every 64-bit x86 processor has it
#elif defined(QUILLA_HAVE_CPUID)
    // Tests whether bit 21 of the flags can be toggled; a processor whose
    // highest leaf is 0 reads the same as one without the instruction.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

CpuidRegisters LinuxSystemQuery::cpuid(std::uint32_t leaf) {
    CpuidRegisters r;
#if defined(QUILLA_HAVE_CPUID)
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    r = {a, b, c, d};
#else
    (void)leaf;
#endif
    return r;
}

std::uint64_t LinuxSystemQuery::monotonicNanoseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

} // namespace quilla::diag
