// quilla-demo OUT_DIR: builds the demo game (the eight archive base files)
// into OUT_DIR, from code and the scripts compiled into the tool.
#include "demo/DemoGame.h"
#include "media/archive/KeyTable.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr,
                     "usage: quilla-demo OUT_DIR\n"
                     "Builds the demo game's archives (scr, bg, st, sys, bgm, voice, se, mov)\n"
                     "into OUT_DIR; the same build always gives the same bytes.\n");
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    std::optional<quilla::KeyTable> keys = quilla::KeyTable::embedded(&error);
    if (!keys) {
        std::fprintf(stderr, "quilla-demo: key table: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> errors;
    const bool ok = quilla::demo::buildDemoGame(*keys, argv[1], errors);
    for (const std::string& e : errors)
        std::fprintf(stderr, "quilla-demo: %s\n", e.c_str());
    return ok ? 0 : 1;
}
