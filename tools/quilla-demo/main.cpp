// quilla-demo OUT_DIR: builds the demo game (the eight archive base files)
// into OUT_DIR, from code and the scripts compiled into the tool;
// quilla-demo --icons DIR: the program's icon at the desktop's sizes.
#include "demo/DemoGame.h"
#include "media/archive/KeyTable.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        std::vector<std::string> errors;
        const bool ok = quilla::demo::writeIcons(argv[2], errors);
        for (const std::string& e : errors)
            std::fprintf(stderr, "quilla-demo: %s\n", e.c_str());
        return ok ? 0 : 1;
    }
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: quilla-demo OUT_DIR\n"
                     "       quilla-demo --icons DIR\n"
                     "Builds the demo game's archives (scr, bg, st, sys, bgm, voice, se, mov)\n"
                     "into OUT_DIR; the same build always gives the same bytes. With --icons,\n"
                     "writes the program's icon instead, as DIR/<N>x<N>/apps/quilla.png.\n");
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
