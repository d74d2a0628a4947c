#pragma once

#include "script/Command.h"

#include <string>

namespace quilla {

class CommandSet;

// What a movie command asks for: the movie entry, the picture's size and
// place (-1 centres it on that axis), whether the player may cut it short,
// and for `.movie2` a separate sound track of the music archive.
struct MovieRequest {
    std::string name;
    int width = 800;
    int height = 600;
    bool skippable = true;
    int x = -1;
    int y = -1;
    std::string soundName; // empty: no separate sound track
    int rate = 48000;
    int channels = 2;
};

// The part of the game that plays movies: prepares the game for one (notices
// gone, sounds stopped, the automatic save) and starts it. The game stands
// still while the movie plays; the script goes on once it is over.
class MovieHost {
  public:
    virtual void playMovie(const MovieRequest& request) = 0;

  protected:
    ~MovieHost() = default;
};

// Puts `.movie` and `.movie2` in place of their placeholders.
void registerMovieCommands(CommandSet& commands);

// `.movie number name [width] [height] [skippable] [x] [y]`: at least four
// arguments, else it does nothing. The first is not used.
class MovieCommand final : public CommandOf<MovieCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;
    const MovieRequest& request() const { return request_; }

  private:
    MovieRequest request_;
    bool enough_ = false;
};

// `.movie2 name width height sound [rate] [channels] [skippable] [x] [y]`:
// at least six arguments, else it does nothing.
class Movie2Command final : public CommandOf<Movie2Command> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;
    const MovieRequest& request() const { return request_; }

  private:
    MovieRequest request_;
    bool enough_ = false;
};

} // namespace quilla
