#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quilla {

class LayerList;
class TextPictures;

// Short notices (quick save, automatic save) that rise from the bottom edge
// of the screen, stay for their time and sink again. One strip serves the
// whole program; the main loop advances it every pass with the tick count.
class NoticeStrip {
  public:
    static constexpr int kZ = 986000;
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;

    // Both borrowed; without pictures nothing is ever shown.
    NoticeStrip(LayerList* layers, TextPictures* pictures);
    ~NoticeStrip();
    NoticeStrip(const NoticeStrip&) = delete;
    NoticeStrip& operator=(const NoticeStrip&) = delete;

    // Shows a picture of the system archive for `duration` ticks. False when
    // it cannot be loaded.
    bool Show(std::string_view picture, std::uint32_t duration);
    // Moves the notices by the ticks since the previous call (1 on the first).
    void Advance(std::uint32_t now);
    // Takes every notice off the screen at once (a movie starts or ended).
    void RemoveAll();

    std::size_t count() const { return notices_.size(); }
    // The layer of notice `i` (oldest first), for tests.
    const Layer* layer(std::size_t i) const;

  private:
    struct Notice {
        Surface picture;
        Layer layer;
        int remaining = 0;
        int x = 0;
        int y = 0;
        bool finished = false;
    };

    LayerList* layers_;
    TextPictures* pictures_;
    std::vector<std::unique_ptr<Notice>> notices_;
    int nextX_ = 0;
    std::uint32_t lastTick_ = 0;
    bool advanced_ = false;
};

} // namespace quilla
