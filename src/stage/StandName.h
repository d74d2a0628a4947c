#pragma once

#include <string>
#include <string_view>

namespace quilla {

// A standing-picture name as scripts write it: `file[:suffix]`, split at the
// last ":". The suffix may begin with `[h,s,v]`, the stand's own colour
// adjustment; what follows names a system picture the stand uses as its
// overlay filter.
struct StandName {
    std::string file;
    bool ownAdjustment = false;
    int hue = 0, saturation = 0, value = 0;
    std::string overlay;

    static StandName parse(std::string_view name);
};

} // namespace quilla
