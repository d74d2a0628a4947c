#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quilla {

// The content of a script's ".tbr" file: one zlib stream whose decompressed
// data is exactly the 8192 bytes of its read flags (bit n is message n, in
// byte n / 8 under mask 0x80 >> (n % 8)).
class ReadFlagsFile {
  public:
    static constexpr std::size_t kBytes = 8192;
    static constexpr int kCount = static_cast<int>(kBytes * 8);
    using Bytes = std::array<std::uint8_t, kBytes>;

    // Reads the flags. Unless exactly 8192 bytes come out of a clean stream,
    // `flags` ends all clear and the result is false.
    [[nodiscard]] static bool load(const std::filesystem::path& file, Bytes& flags);
    // Writes the flags through a temporary file renamed over the old one.
    [[nodiscard]] static bool save(const std::filesystem::path& file, const Bytes& flags);

    // Bit access; numbers outside 0..65535 are never set and read as unread.
    static bool isRead(const Bytes& flags, int n) {
        return n >= 0 && n < kCount && (flags[n >> 3] & (0x80u >> (n & 7))) != 0;
    }
    static void setRead(Bytes& flags, int n) {
        if (n >= 0 && n < kCount) flags[n >> 3] |= static_cast<std::uint8_t>(0x80u >> (n & 7));
    }
    // The numbers marked read, ascending.
    static std::vector<int> readNumbers(const Bytes& flags);
};

} // namespace quilla
