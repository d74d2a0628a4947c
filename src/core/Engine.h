#pragma once

#include "core/Scene.h" // the factory hands out scenes and overlays

#include <filesystem>
#include <memory>
#include <string>

namespace quilla {

namespace platform {
class Platform;
class AudioOutput;
} // namespace platform
namespace font {
class FontLibrary;
} // namespace font

class GameClock;
class SystemParams;
class Trace;
class Random;
class SceneManager;
class ArchiveSlots;
class KeyTable;
class DecodedPictureStore;
class VariableStore;
class SeenPictureRegistry;
class LayerList;
class DisplayDevice;
class DisplayModeManager;
class SoundSystem;
class NoticeStrip;
class Questions;
class MoviePlayer;
class TextOutput;
class PlayModeBadge;
class ReadAloud;
struct AppState;
class Scene;
class Overlay;
class ExtrasTables;

// Builds the scenes that scenes schedule for one another (the game leaving to
// the title, the title starting a game), so that no scene needs to know how
// another is put together.
class SceneFactory {
public:
    virtual ~SceneFactory() = default;
    virtual std::unique_ptr<Scene> makeTitleMenu() = 0;
    virtual std::unique_ptr<Scene> makeGame() = 0;
    // The event list of route 0 to 4 of the extras (where a replayed event
    // returns to).
    virtual std::unique_ptr<Scene> makeEventList(int route) = 0;
    // The extras selection the title's "Memories" opens; none when the
    // program has no extras (the title then stays).
    virtual std::unique_ptr<Scene> makeExtras() { return nullptr; }
    // The overlays the title's launchers open: the load screen in its
    // title-menu form and the configuration screen. None until they exist
    // (the launcher then returns to a new title menu at once).
    virtual std::unique_ptr<Overlay> makeTitleLoadOverlay() { return nullptr; }
    virtual std::unique_ptr<Overlay> makeConfigOverlay() { return nullptr; }
};

// The program-wide services, built once by the program object at start-up and
// handed by reference to the scenes and subsystems that need them. Pointers
// are borrowed, never owned; a service that has not been built (in a test, or
// before its start-up step) is null.
struct Engine {
    platform::Platform* platform = nullptr;
    GameClock* clock = nullptr;
    SystemParams* settings = nullptr;
    Trace* trace = nullptr;
    Random* random = nullptr;
    SceneManager* scenes = nullptr;
    AppState* state = nullptr;
    SceneFactory* scenesFactory = nullptr;

    ArchiveSlots* archives = nullptr;
    const KeyTable* keys = nullptr;
    // Decoded pictures of the archives kept for later programs; mostly none.
    DecodedPictureStore* decodedPictures = nullptr;
    font::FontLibrary* fonts = nullptr;
    VariableStore* systemVariables = nullptr;
    VariableStore* gameVariables = nullptr;
    SeenPictureRegistry* seenPictures = nullptr;
    LayerList* layers = nullptr;
    DisplayDevice* display = nullptr;
    DisplayModeManager* displayModes = nullptr;
    SoundSystem* sound = nullptr;
    NoticeStrip* notices = nullptr;
    // The program's message boxes (drawn over the picture, answered later).
    Questions* questions = nullptr;
    MoviePlayer* movies = nullptr;
    // The text of every message shown, for translators and screen readers.
    TextOutput* textOutput = nullptr;
    // The "AUTO" / "SKIP" badge over the game.
    PlayModeBadge* playModeBadge = nullptr;
    // The game's gallery, event and track lists; none: the built-in ones.
    const ExtrasTables* extras = nullptr;
    // Reading the game aloud, for players who cannot read the screen.
    ReadAloud* readAloud = nullptr;

    std::filesystem::path gameDirectory; // where the archives are
    std::filesystem::path saveDirectory; // game directory + "save/"
    // The script the game scene starts with ("test.sc" unless a launcher or
    // the runner chose another), and an optional label in it.
    std::string startScript = "test.sc";
    std::string startLabel;
};

} // namespace quilla
