#pragma once

#include "media/font/FontLibrary.h"

#include <string>
#include <vector>

namespace quilla::font {

enum class FontPitch { Proportional, Fixed };

// The Japanese faces offered for the message font, as Shift-JIS names.
class FontList {
  public:
    // Lists the installed outline faces that cover Japanese and have the
    // given pitch, replacing the list built before. The default face (a
    // Windows name standing for its installed substitute) is always offered
    // in the proportional list.
    void build(FontLibrary& library, FontPitch pitch);

    int count() const { return static_cast<int>(names_.size()); }
    // The name at `index`, or the default face's name outside the list.
    const std::string& name(int index) const;
    // Position of a name equal byte for byte, or -1.
    int indexOf(const std::string& name) const;

  private:
    std::vector<std::string> names_;
};

} // namespace quilla::font
