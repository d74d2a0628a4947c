// The story scripts: written in UTF-8 in demo/scripts/, stored in Shift-JIS.
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/EmbeddedScripts.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <string>

namespace quilla::demo {

void addScripts(DemoArchives& archives) {
    for (std::size_t i = 0; i < kEmbeddedScriptCount; ++i) {
        const std::string utf8 = kEmbeddedScripts[i].text;
        std::string sjis = sjis::fromUtf8(utf8);
        // A character without a Shift-JIS form would turn into '?': refuse
        // the script rather than ship damaged text.
        if (std::count(sjis.begin(), sjis.end(), '?') !=
            std::count(utf8.begin(), utf8.end(), '?')) {
            archives.add("scr", kEmbeddedScripts[i].name, {});
            continue;
        }
        // Windows line ends, as script files are usually written.
        std::string text;
        text.reserve(sjis.size() + sjis.size() / 16);
        for (char c : sjis) {
            if (c == '\n') text += '\r';
            text += c;
        }
        archives.add("scr", kEmbeddedScripts[i].name, std::move(text));
    }
}

} // namespace quilla::demo
