/*
 * Finds an unused file name for the picture and has it encoded there, giving no path when the
 * folder, the time stamp, a free name or the encoding fails.
 */
#include "app/Screenshots.h"

#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"

#include <string>
#include <system_error>

namespace quilla {

std::optional<std::filesystem::path> writeScreenshot(const Surface& picture,
                                                     const std::filesystem::path& saveDirectory,
                                                     std::time_t when) {
    namespace fs = std::filesystem;
    const fs::path folder = saveDirectory / "screenshots";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // This test decides, not the error code above, so a folder that was already there passes too.
    if (!fs::is_directory(folder, ec))
        return std::nullopt;
    std::tm local{};
    if (!localtime_r(&when, &local))
        return std::nullopt;
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "quilla-%Y%m%d-%H%M%S", &local) == 0)
        return std::nullopt;
    for (int n = 1; n < 1000; ++n) {
        // The first try has no suffix, the second "-2", the last "-999".
        const fs::path file = folder / (std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
        if (fs::exists(file, ec))
            continue;
        if (!SaveAsPng(picture, file))
            return std::nullopt;
        return file;
    }
    return std::nullopt;
}

} // namespace quilla
