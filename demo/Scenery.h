#pragma once

#include "demo/Draw.h"

// Pieces of landscape shared by the backgrounds, the event pictures and the
// extras screens: the cape, the sea, the lighthouse, the town, snow.
namespace quilla::demo {

enum class TimeOfDay { Day, Dusk, Night, Dawn };

// Sky over rows [0, horizon) with stars at night.
void sky(Surface& s, int horizon, TimeOfDay time, std::uint32_t seed);
// Sea from the horizon down, with a band of light reflected under lightX.
void sea(Surface& s, int horizon, TimeOfDay time, int lightX);
// A ridge of hills: y = base - amplitude * shape(x).
void hills(Surface& s, int base, int amplitude, double period, double phase, std::uint32_t colour);
// A lighthouse standing on `base`, `height` pixels high, centred on x;
// lit adds the lamp's glow.
void lighthouse(Surface& s, int x, int base, int height, bool lit);
// A row of small houses along `base`, windows lit at night.
void houses(Surface& s, int left, int right, int base, TimeOfDay time, std::uint32_t seed);
void snowGround(Surface& s, int top);
void pineTree(Surface& s, int x, int base, int height, std::uint32_t colour);
// A figure seen from behind or afar: head and body in a character's colours.
void silhouette(Surface& s, int x, int base, int height, std::uint32_t hair, std::uint32_t dress);
// A caption strip at the bottom left, as on the event pictures.
void caption(Surface& s, TextPainter& text, std::string_view utf8);

} // namespace quilla::demo
