// Text layout: a full four-line page of Japanese text with ruby and shadow
// laid out and drawn into the mode-10 text area of a panel picture (clearing
// the area from the clean copy first, as every message does), and a single
// reveal step (one character of a page in progress, the unit a game pass
// costs at most). The anchor copies the same text-area bytes with memcpy: the
// least a page could cost.

#include "media/font/FontLibrary.h"
#include "media/surface/Surface.h"
#include "text/TextBox.h"
#include "util/Rect.h"
#include "util/ShiftJis.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace quilla;

namespace {

constexpr int kPanelWidth = 800;
constexpr int kPanelHeight = 200;
// The text area of the standard window.
const Rect kTextArea{13, 44, 675, 174};

// Four lines of the mode-10 area, with ruby, brackets and punctuation.
std::string pageText() {
    return sjis::fromUtf8(
        "「ねえ、灯{とう}台{だい}の灯{ひ}が消えてから、もう十年になるんだって」\\n"
        "ミーナは窓の外の雪{ゆき}を見ながら、小さな声でそう言った。\\n"
        "港の船も、今は眠っている。僕は返事の代わりに、\\n"
        "冷えた指先をストーブにかざした。祭{まつ}りまで、あと七日。");
}

Surface panel(std::uint32_t raw) {
    Surface s;
    (void)s.Create(kPanelWidth, kPanelHeight, 32);
    for (int y = 0; y < kPanelHeight; ++y)
        for (int x = 0; x < kPanelWidth; ++x)
            s.row32(y)[x] = raw;
    return s;
}

void BM_TextPage(benchmark::State& state) {
    font::FontLibrary library;
    Surface clean = panel(0xC07799FF);
    Surface working = panel(0xC07799FF);
    TextBox box(library);
    box.attachToPicture(&working, kTextArea);
    box.setPictures(&clean, nullptr);
    const std::string text = pageText();
    int lines = 0;
    for (auto _ : state) {
        box.clear();
        box.setText(text);
        while (box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::Off)) {
        }
        lines = (box.y() - kTextArea.top) / box.lineHeight() + 1;
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_TextPage)->Unit(benchmark::kMicrosecond);

// One reveal step: the next character of the page. The page restarts
// (without being measured) whenever it is done.
void BM_TextRevealStep(benchmark::State& state) {
    font::FontLibrary library;
    Surface clean = panel(0xC07799FF);
    Surface working = panel(0xC07799FF);
    TextBox box(library);
    box.attachToPicture(&working, kTextArea);
    box.setPictures(&clean, nullptr);
    const std::string text = pageText();
    box.setText(text);
    for (auto _ : state) {
        if (!box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On)) {
            state.PauseTiming();
            box.clear();
            box.setText(text);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TextRevealStep)->Unit(benchmark::kMicrosecond);

// Anchor: copying the text area's bytes once.
void BM_TextAreaMemcpyAnchor(benchmark::State& state) {
    Surface from = panel(0xC07799FF);
    Surface to = panel(0);
    const std::size_t rowBytes = static_cast<std::size_t>(kTextArea.width()) * 4;
    for (auto _ : state) {
        for (int y = kTextArea.top; y < kTextArea.bottom; ++y)
            std::memcpy(to.row32(y) + kTextArea.left, from.row32(y) + kTextArea.left, rowBytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextAreaMemcpyAnchor)->Unit(benchmark::kMicrosecond);

} // namespace
