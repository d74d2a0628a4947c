#pragma once

#include "media/surface/Surface.h"

#include <string>
#include <string_view>

namespace quilla::demo {

// Writes an animation file (".ani") beside a picture: version 0x0100, the
// entry count, then per entry its "part kind" header, the frame's size, depth
// and position inside the picture, and its 32-bit pixels; a sequence script
// is an entry without pixels whose kind is the script.
class AniFile {
  public:
    // `part` and `kind` are UTF-8 and stored in Shift-JIS.
    void addFrame(std::string_view part, std::string_view kind, const Surface& frame, int x, int y);
    void addScript(std::string_view part, std::string_view script);
    std::string bytes() const;
    int entries() const { return entries_; }

  private:
    void header(std::string_view part, std::string_view kind);
    void u16(int v);

    std::string body_;
    int entries_ = 0;
};

} // namespace quilla::demo
