/*
 * Puts lines of text in a box on its own layer at the top right and later fades it out. show()
 * measures the lines, creates the layer, paints it and stamps the tick; after that advance() only
 * compares the current tick with that stamp, lowering the opacity or dropping the layer.
 */
#include "app/ProgramNotice.h"

#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"
#include "util/ShiftJis.h"

#include <algorithm>

namespace quilla {

namespace {
constexpr int kScreenWidth = 800;
constexpr std::uint32_t kFill = 0x303030; // 0x00BBGGRR
constexpr std::uint32_t kBorder = 0x909090;
constexpr std::uint32_t kText = 0xFFFFFF;
} // namespace

ProgramNotice::ProgramNotice(PopupDrawing drawing)
    : painter_(drawing.fonts), layer_(drawing.layers) {}

ProgramNotice::~ProgramNotice() = default;

void ProgramNotice::show(const std::vector<std::string>& lines, std::uint32_t now) {
    // Clearing first also empties rect_, so a failed create() below leaves no stale box behind.
    remove();
    std::vector<std::string> sjisLines;
    int textWidth = 0;
    for (const std::string& line : lines) {
        sjisLines.push_back(sjis::fromUtf8(line));
        textWidth = std::max(textWidth, painter_.textWidth(sjisLines.back()));
    }
    const int width = std::min(textWidth + 2 * kPadding, kScreenWidth - 2 * kMargin);
    const int height = static_cast<int>(sjisLines.size()) * kLineHeight + 2 * kPadding;
    const int x = kScreenWidth - kMargin - width;
    if (!layer_.create(x, kMargin, width, height)) return;
    Surface& surface = *layer_.surface();
    PopupPainter::frame(surface, Rect{0, 0, width, height}, kFill, kBorder);
    const int inset = (kLineHeight - PopupPainter::kFontHeight) / 2;
    for (std::size_t i = 0; i < sjisLines.size(); ++i)
        painter_.drawText(surface, kPadding, kPadding + static_cast<int>(i) * kLineHeight + inset,
                          sjisLines[i], kText);
    layer_.changed();
    rect_ = Rect{x, kMargin, x + width, kMargin + height};
    shownAt_ = now;
}

void ProgramNotice::advance(std::uint32_t now) {
    if (!shown()) return;
    // Unsigned subtraction keeps the age right when the tick counter wraps past zero.
    const std::uint32_t age = now - shownAt_;
    if (age >= kShowTicks + kFadeTicks) {
        remove();
        return;
    }
    if (age < kShowTicks) return;
    // Falls in a straight line: age 150 gives 255, 175 gives 127 and 199 gives 5.
    const int opacity = static_cast<int>(255 * (kShowTicks + kFadeTicks - age) / kFadeTicks);
    layer_.setOpacity(opacity);
}

void ProgramNotice::remove() {
    layer_.remove();
    rect_ = Rect{};
}

} // namespace quilla
