#pragma once

#include <functional>

namespace quilla {

class LayerList;
class PictureCache;
class PictureSource;
class Random;
class SeenPictureRegistry;
class SoundSystem;
class StageComposition;
class SystemParams;
class VariableStore;

// What a screen effect may reach of the game. Everything is borrowed from the
// stage that owns the effect; any pointer may be missing (tests, tools), and
// the effect then does without that part (no sound, no pictures, ...).
struct EffectContext {
    LayerList* layers = nullptr;
    PictureSource* pictures = nullptr;
    PictureCache* bgCache = nullptr;
    const SystemParams* settings = nullptr;
    Random* random = nullptr;
    SeenPictureRegistry* seenPictures = nullptr;
    SoundSystem* sound = nullptr;
    // The newest stage composition: the one being built, else the one on
    // screen; none before the first stage.
    std::function<StageComposition*()> newestComposition;
    // The standing-picture cache, and whether stands are placed by their left
    // edge ("Wind") rather than their centre.
    PictureCache* stCache = nullptr;
    bool standXIsLeftEdge = false;
    // The script's variables, game ones looked up before system ones.
    const VariableStore* gameVariables = nullptr;
    const VariableStore* systemVariables = nullptr;
    // Sets the live window position of foreground part 0 or 1 and copies
    // that window to its layer again.
    std::function<void(int part, int x, int y)> moveForeground;
};

} // namespace quilla
