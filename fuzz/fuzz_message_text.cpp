// Message markup from an untrusted script: laying any bytes out must never
// crash or read past the text, and every call of step must consume at least
// one byte, so that revealing a message always ends.

#include "media/font/FontLibrary.h"
#include "media/surface/Surface.h"
#include "text/TextBox.h"

#include <cstdint>
#include <string>

namespace {

struct Waits : quilla::TextNotifications {
    void noWait() override {}
    void voiceWait() override {}
    void shortWait() override {}
    void pageWait() override {}
    bool indentationOff() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quilla::font::FontLibrary fonts;
    static quilla::Surface target, gaiji, mark;
    static bool made = false;
    if (!made) {
        made = target.Create(320, 120, 32) && gaiji.Create(66, 22, 32) && mark.Create(30, 10, 32);
        if (!made) return 0;
        gaiji.FillRect(0xFFFFFF, 128);
        mark.FillRect(0x00FF00, 255);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    Waits waits;
    quilla::TextBox box(fonts);
    box.setNotificationTarget(&waits);
    box.attachToPicture(&target, quilla::Rect{4, 4, 316, 116});
    box.setPictures(nullptr, &mark);
    box.setGaiji(&gaiji);
    box.setText(text);
    // One unit at a time: at most one call per byte, and one more at the end.
    std::size_t calls = 0;
    while (
        box.step(quilla::Reveal::OneUnit, quilla::LineEnd::Check, nullptr, quilla::Notices::On)) {
        if (++calls > size) __builtin_trap();
        (void)box.drawPageWaitFrame(static_cast<std::uint32_t>(calls * 10));
    }
    // All at once, without notices, after skipping a page.
    box.setText(text);
    box.skipPages(1);
    int width = 0;
    calls = 0;
    while (box.step(quilla::Reveal::Continuous, quilla::LineEnd::NoCheck, &width,
                    quilla::Notices::Off))
        if (++calls > size) __builtin_trap();
    return 0;
}
