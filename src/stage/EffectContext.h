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
};

} // namespace quilla
