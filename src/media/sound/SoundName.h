#pragma once

#include <string>
#include <string_view>

namespace quilla {

// A sound name as scripts write it: the entry name, optionally followed by a
// volume and pan suffix "[volume]" or "[volume,pan]".
struct SoundName {
    std::string entry; // the archive entry name (with its extension)
    int volume = 0;    // the role's base volume scaled by the suffix's volume
    int pan = 0;       // -100 (right) .. 100 (left)

    // Splits `text` with `base` as the role's volume setting. The suffix's
    // volume (default 100) is clamped to 0..100 and the pan (default 0) to
    // -100..100; the volume becomes base x volume / 100. Without "[" the
    // whole text is the name; with "[" but no closing "]" the name is cut at
    // "[" and the volume and pan stay base and 0. The "[" is looked for
    // outside two-byte Shift-JIS characters, whose trail byte may be '['.
    static SoundName split(std::string_view text, int base);
};

} // namespace quilla
