#include "media/font/FontList.h"

#include "media/font/GlyphFont.h"
#include "util/ShiftJis.h"

#include <algorithm>

namespace quilla::font {

void FontList::build(FontLibrary& library, FontPitch pitch) {
    names_.clear();
    const bool wantFixed = pitch == FontPitch::Fixed;
    for (const auto& family : library.japaneseFamilies()) {
        if (family.fixedPitch != wantFixed) continue;
        // The first name (the Japanese one where the face has it) that
        // survives the trip to Shift-JIS and back; a name that does not
        // could never be found again from the settings.
        for (const auto& utf8 : family.names) {
            if (utf8.empty() || utf8[0] == '@') break; // vertical-writing faces are not offered
            std::string sjisName = sjis::fromUtf8(utf8);
            if (sjis::toUtf8(sjisName) != utf8) continue;
            if (std::find(names_.begin(), names_.end(), sjisName) == names_.end())
                names_.push_back(std::move(sjisName));
            break;
        }
    }
    if (pitch == FontPitch::Proportional && indexOf(defaultFaceName()) < 0)
        names_.insert(names_.begin(), defaultFaceName());
}

const std::string& FontList::name(int index) const {
    if (index < 0 || index >= count()) return defaultFaceName();
    return names_[static_cast<std::size_t>(index)];
}

int FontList::indexOf(const std::string& name) const {
    auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

} // namespace quilla::font
