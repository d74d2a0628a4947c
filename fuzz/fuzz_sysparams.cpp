// "sysparams.txt" is the player's own file and may be edited by hand: any
// bytes must read as settings (unknown keys kept, bad numbers as 0) and
// survive being written back and read again unchanged.

#include "core/SystemParams.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, std::string> store;
    quilla::SystemParams::parse(std::string_view(reinterpret_cast<const char*>(data), size), store);
    // Writing the store and reading it back gives the same store, except for
    // entries the line format cannot carry (a key with a tab or a line feed,
    // a value with a line feed or ending in a carriage return).
    std::string written;
    std::map<std::string, std::string> expected;
    for (const auto& [key, value] : store) {
        if (key.find_first_of("\t\n") != std::string::npos || value.find('\n') != std::string::npos ||
            (!value.empty() && value.back() == '\r'))
            continue;
        expected[key] = value;
        written += key + "\t" + value + "\r\n";
    }
    std::map<std::string, std::string> reread;
    quilla::SystemParams::parse(written, reread);
    if (reread != expected)
        __builtin_trap();
    return 0;
}
