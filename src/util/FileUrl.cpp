/*
 * Percent-encodes the path's generic form, which separates folders with "/", so the separators
 * pass through unescaped.
 */
#include "util/FileUrl.h"

#include <cstdio>

namespace quilla {

std::string fileUrl(const std::filesystem::path& absolute) {
    std::string url = "file://";
    // Unsigned, so that byte 0xE3 prints as %E3 and is not sign-extended.
    for (const unsigned char c : absolute.generic_string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            // Three characters and the terminator: a blank gives "%20".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

} // namespace quilla
