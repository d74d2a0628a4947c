#pragma once

#include <string_view>

namespace quilla {
class Surface;
class PictureLoader;
} // namespace quilla

namespace quilla::diag {

// Which kind of picture the drawing timings load.
enum class ReportPicture {
    Standing, // a standing picture with its alpha, from the standing archive
    Opaque,   // an 800 x 600 picture without alpha, from the system archive
};

// What the drawing-capability section of the report uses of the display.
class ReportDrawing {
  public:
    virtual ~ReportDrawing() = default;
    // The 800 x 600 surface frames are composed into before they are shown;
    // null while the display is not set up.
    virtual Surface* backBuffer() = 0;
    // Composes the whole layer list into the back buffer and presents it.
    virtual void presentFrame() = 0;
    // Loads a picture of the game into `into`. False when it fails.
    [[nodiscard]] virtual bool loadPicture(Surface& into, std::string_view name,
                                           ReportPicture kind) = 0;
};

// loadPicture for a display that reads the game's archives through `loader`:
// standing pictures from slot 3 keeping alpha, opaque ones from slot 4.
[[nodiscard]] bool loadReportPicture(PictureLoader& loader, Surface& into, std::string_view name,
                                     ReportPicture kind);

} // namespace quilla::diag
