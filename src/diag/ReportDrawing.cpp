/*
 * Turns the kind of picture a drawing timing wants into an archive slot and an alpha mode; any
 * kind but Standing takes the second return.
 */
#include "diag/ReportDrawing.h"

#include "media/picture/PictureLoader.h"

namespace quilla::diag {

bool loadReportPicture(PictureLoader& loader, Surface& into, std::string_view name,
                       ReportPicture kind) {
    constexpr int kStandingSlot = 3;
    constexpr int kSystemSlot = 4;
    if (kind == ReportPicture::Standing)
        return loader.LoadFromSlot(into, kStandingSlot, name, AlphaMode::Keep);
    return loader.LoadFromSlot(into, kSystemSlot, name, AlphaMode::Strip);
}

} // namespace quilla::diag
