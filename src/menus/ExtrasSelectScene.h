#pragma once

#include "menus/FadingMenuScene.h"

#include <array>

namespace quilla {

// The extras' selection screen, reached from the title's "Memories": six
// tiles cut from one picture, the music room and one per story route. A tile
// brightens while the pointer is over it; the bottom-right corner leads back
// to the title.
class ExtrasSelectScene final : public FadingMenuScene {
  public:
    static constexpr std::string_view kBackground = "memBackground.png";
    static constexpr std::string_view kButtons = "memButtons.png";
    static constexpr int kDimOpacity = 100;
    static constexpr int kLitOpacity = 255;

    struct TileSpec {
        Rect area; // in the buttons picture and on screen alike
        int route; // -1: the music room
    };
    static constexpr std::array<TileSpec, 6> kTiles = {{
        {{25, 28, 260, 263}, -1},
        {{284, 28, 520, 263}, 0},
        {{541, 28, 777, 263}, 3},
        {{25, 302, 260, 537}, 4},
        {{284, 302, 520, 537}, 1},
        {{541, 302, 777, 537}, 2},
    }};

    explicit ExtrasSelectScene(Engine& engine);
    ~ExtrasSelectScene() override;

    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    std::string_view typeName() const override { return "extras"; }

    // --- for tests ---
    int tileOpacity(std::size_t tile) const { return tiles_[tile].opacity; }
    int tileTarget(std::size_t tile) const { return tiles_[tile].target; }

  private:
    struct Tile {
        Surface picture;
        Layer layer;
        int opacity = 0;
        int target = kDimOpacity;
    };

    void step() override;
    RestTicks interactiveRest() const override;
    void applyFade() override;
    // Esc: back to the title, as the bottom-right corner leads.
    void back() override;
    void choose(int x, int y);

    Surface background_;
    Layer backgroundLayer_;
    std::array<Tile, kTiles.size()> tiles_;
};

} // namespace quilla
