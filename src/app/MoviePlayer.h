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
class ResourceSource;

// The program's one movie player. A movie plays modally inside the main
// loop: while it plays, each pass shows the picture due (drawn straight into
// the composed screen, so windows, full screen and headless shots all show
// it) instead of stepping the scenes, and the window's events go through the
// skip rules first. Its sound is a channel of the program's mixer at the
// music volume. When it ends the whole screen is rendered again.
//
// Trace: "movie start NAME", then "movie end NAME played|interrupted|failed";
// "movieInterrupted" is deleted when a movie starts and set to 1 when the
// player cuts it short.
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

    // One main-loop pass while playing: the picture due now, and the end.
    void pass();
    // A window event while playing. True when the movie took it; false
    // when the window handles it as usual.
    bool handleEvent(const platform::InputEvent& event);
    // Stops a playing movie at once, changing no variable (the program's
    // shutdown, a game that goes away).
    void release();

  private:
    enum class Outcome { Played, Interrupted, Failed };
    void interrupt();
    void finish(Outcome outcome);
    void show(const AVFrame& frame);
    std::int64_t nowMs() const;

    Engine& engine_;
    ResourceSource* source_ = nullptr; // slot 9 with the movie's entry selected
    std::unique_ptr<MoviePlayback> playback_;
    std::unique_ptr<FrameScaler> scaler_;
    Surface scratch_; // a picture that reaches past the screen's edges
    MovieRequest request_;
    Rect area_;
    bool skippable_ = true;
    bool freshKey_ = false;
    bool audioAdded_ = false;
    int soundPlace_ = -1;
    bool cursorHidden_ = false; // hidden for the movie ("cursorControl")
};

} // namespace quilla
