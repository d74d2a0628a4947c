#include "platform/DesktopHandler.h"

#include <cstdio>

namespace quilla::platform {

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// `text` in single quotes for the shell.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The first line a command writes, without its line end; empty when it
// writes nothing or cannot run.
std::string firstLine(const std::string& command) {
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF && c != '\n';)
        line += static_cast<char>(c);
    while (std::fgetc(pipe) != EOF) {
    }
    pclose(pipe);
    return line;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file://" address, its %XX escapes undone.
std::string pathOf(const std::string& url) {
    std::string path;
    for (std::size_t i = 7; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 &&
            hexValue(url[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}
#endif

} // namespace

bool desktopHasHandler(const std::string& url) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (url.rfind("file://", 0) != 0) return true;
    const std::string type = firstLine("xdg-mime query filetype " + quoted(pathOf(url)));
    if (type.empty()) return false;
    return !firstLine("xdg-mime query default " + quoted(type)).empty();
#else
    (void)url;
    return true;
#endif
}

} // namespace quilla::platform
