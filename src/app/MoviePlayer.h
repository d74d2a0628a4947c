#pragma once

#include "media/surface/Surface.h"
#include "platform/Events.h"
#include "script/MovieCommands.h"
#include "util/Rect.h"

#include <memory>
#include <string>

extern "C" {
struct AVFrame;
}

namespace quilla {

struct Engine;
class MoviePlayback;
class FrameScaler;
class Layer;
class ResourceSource;

// The program's one movie player. A movie plays modally inside the main
// loop: while it plays, each pass shows the picture due instead of stepping
// the scenes, and the window's events go through the skip rules first. The
// picture is a layer above the game and its overlays and below the
// program's boxes and notices, so the exit question and the screenshot
// notice show over it, and windows, full screen and headless shots all show
// it. Alt combinations, Alt itself, F12 and the accelerators are the
// window's: they never skip a movie. Its sound is a channel of the
// program's mixer at the music volume. When it ends the whole screen is
// rendered again.
//
// Trace: "movie start NAME", then "movie end NAME
// played|interrupted|failed|stopped"; "movieInterrupted" is deleted when a
// movie starts and set to 1 when the player cuts it short.
class MoviePlayer {
  public:
    explicit MoviePlayer(Engine& engine);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Starts `request`'s movie from the movie archive. False (traced as
    // failed) when it cannot be played: a name that is no movie, a missing
    // entry, data that is no movie of its kind.
    bool play(const MovieRequest& request);
    bool playing() const { return playback_ != nullptr; }

    // Depth of the movie's picture: over the overlays (990000), under the
    // program's popups and notices.
    static constexpr int kZ = 995000;

    // One main-loop pass while playing: the picture due now, and the end.
    // `boxOpen`: a question is open over the movie, and the pointer shows
    // for it even where the settings hide it during movies.
    void pass(bool boxOpen = false);
    // A window event while playing. True when the movie took it; false
    // when the window handles it as usual.
    bool handleEvent(const platform::InputEvent& event);
    // The program closes during the movie: it stops at once, traced as
    // stopped, changing no variable.
    void stop();
    // Stops a playing movie at once, changing no variable (the program's
    // shutdown, a game that goes away).
    void release();

  private:
    enum class Outcome { Played, Interrupted, Failed, Stopped };
    void interrupt();
    void finish(Outcome outcome);
    void show(const AVFrame& frame);
    void showCursor(bool shown);
    static bool windowKey(const platform::InputEvent& event);
    std::int64_t nowMs() const;

    Engine& engine_;
    ResourceSource* source_ = nullptr; // slot 9 with the movie's entry selected
    std::unique_ptr<MoviePlayback> playback_;
    std::unique_ptr<FrameScaler> scaler_;
    Surface scratch_; // a picture that reaches past the screen's edges
    std::unique_ptr<Layer> layer_; // the part of the picture on the screen
    MovieRequest request_;
    Rect area_;
    Rect visible_;
    bool skippable_ = true;
    bool freshKey_ = false;
    bool audioAdded_ = false;
    int soundPlace_ = -1;
    bool hideCursor_ = false;   // the settings ask for it ("cursorControl")
    bool cursorHidden_ = false; // hidden now
};

} // namespace quilla
