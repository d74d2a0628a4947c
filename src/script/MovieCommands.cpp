/*
 * Turns the two movie script lines into one MovieRequest form and hands it to the game's hooks.
 * Parse fills the request and notes whether enough arguments came; Execute passes both to play,
 * which reports a short line or starts the movie.
 */
#include "script/MovieCommands.h"

#include "script/CommandRegistry.h"
#include "script/GameRuntime.h"
#include "util/Trace.h"

namespace quilla {

namespace {

template <class C> CommandSet::Factory make() {
    return [](GameRuntime& game) -> std::unique_ptr<Command> { return std::make_unique<C>(game); };
}

// The picture's place: centred (-1) when the argument is missing (or "*"),
// else the number, 0 when it is none.
int placeAt(const ScriptLine& line, std::size_t index) {
    const std::string_view text = args::at(line, index);
    return text.empty() ? -1 : args::toInt(text, 0);
}

// Returns true in every case, so a short line or hooks that play no movies give the same result as
// a started movie.
bool play(GameRuntime& game, const MovieRequest& request, bool enough, std::string_view keyword) {
    if (!enough) {
        if (Trace* trace = game.trace()) trace->error(std::string(keyword) + ": too few arguments");
        return true;
    }
    // Hooks that do not implement MovieHost give null here, and the movie is passed over without a
    // trace message.
    if (auto* host = dynamic_cast<MovieHost*>(&game.hooks())) host->playMovie(request);
    return true;
}

} // namespace

void registerMovieCommands(CommandSet& commands) {
    commands.replace(".movie", make<MovieCommand>());
    commands.replace(".movie2", make<Movie2Command>());
}

void MovieCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    // `.movie 1 intro 640 480` has just enough: argument 0 is skipped, the size is 640 by 480, and
    // the movie is skippable and centred.
    enough_ = line.arguments.size() >= 4;
    request_.name = std::string(args::at(line, 1));
    request_.width = args::intAt(line, 2, 800);
    request_.height = args::intAt(line, 3, 600);
    request_.skippable = args::boolAt(line, 4, true);
    request_.x = placeAt(line, 5);
    request_.y = placeAt(line, 6);
}

bool MovieCommand::Execute() {
    return play(Game(), request_, enough_, ".movie");
}

void Movie2Command::Parse(const ScriptLine& line) {
    Command::Parse(line);
    // Rate and channels count towards the six, so `.movie2 intro 640 480 theme`, with four, is not
    // played.
    enough_ = line.arguments.size() >= 6;
    request_.name = std::string(args::at(line, 0));
    request_.width = args::intAt(line, 1, 800);
    request_.height = args::intAt(line, 2, 600);
    request_.soundName = std::string(args::at(line, 3));
    request_.rate = args::intAt(line, 4, 48000);
    request_.channels = args::intAt(line, 5, 2);
    request_.skippable = args::boolAt(line, 6, true);
    request_.x = placeAt(line, 7);
    request_.y = placeAt(line, 8);
}

bool Movie2Command::Execute() {
    return play(Game(), request_, enough_, ".movie2");
}

} // namespace quilla
