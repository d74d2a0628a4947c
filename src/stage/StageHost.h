#pragma once

#include "stage/MouthAnimation.h"
#include "stage/StageRotations.h"

#include <optional>
#include <string_view>

namespace quilla {

class Stage;
class Surface;

// What the stage asks of the game scene that owns it, and of the parts of the
// game built beside it (message window, game menu, voice, screen effects,
// camera, transitions). Every operation has the answer of a game without that
// part, so the stage works on its own.
class StageHost {
  public:
    virtual ~StageHost() = default;

    // --- game scene ---
    // Whether the game is skipping (stages are then shown at once, without
    // character pictures unless "skipShowing" is on).
    virtual bool skipping() const { return false; }
    // Whether the game runs in one of its ordinary states (animations move
    // only then).
    virtual bool animating() const { return true; }
    // Marks the message on screen read and forgets it.
    virtual void markShownMessageRead() {}
    // Clears the message window's name and text.
    virtual void clearMessageWindow() {}
    // Returns the game to its running state.
    virtual void returnToRunning() {}
    // The game menu may not open now (a stage is being built).
    virtual void holdGameMenu() {}

    // --- the owning scene's hooks (nothing for the ordinary game) ---
    virtual void stageBuilt(Surface* foregroundA, Surface* main, int bgX, int bgY) {}
    virtual void frameChanged(const Surface* pending) {}
    virtual void cachesReleased() {}

    // --- voice ---
    virtual VoiceLevel voiceLevel() const { return {}; }
    virtual std::string_view speaker() const { return {}; }

    // --- screen effect and camera ---
    virtual void stopRotations() {}
    virtual bool effectKeepsForegroundPosition() const { return false; }
    // The first stand's position when the running effect sets it.
    virtual std::optional<int> effectFirstStandPosition() const { return std::nullopt; }
    // Ends a running scroll or camera movement at once.
    virtual void endCamera() {}
    // Whether the player clicked since the last look; the click is used up.
    virtual bool takeClick() { return false; }
    // The game waits until the camera's mode ends (`.endScroll` false).
    virtual void beginCameraWait() {}
    // The game waits until that rotation animation ends.
    virtual void beginRotationWait(RotationTarget which) {}
    // A shake starts: the game menu closes at once.
    virtual void closeGameMenu() {}
    // Deletes an effect that asked to end at the next stage change.
    virtual void removeEndingEffect() {}
    virtual void stageChanged() {}

    // --- transitions ---
    // A transition starts: the game waits in its transition state and calls
    // Stage::transitionPass() each pass until it is over. False where the
    // game cannot wait (the new stage then shows at once).
    virtual bool beginTransitionWait() { return false; }
};

} // namespace quilla
