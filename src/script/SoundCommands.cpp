/*
 * Connects four script keywords to the game's sound object. Parse settles names and defaults, and
 * Execute looks up the sound object and passes them on. Without one the commands do nothing and
 * still return true.
 */
#include "script/SoundCommands.h"

#include "script/CommandRegistry.h"
#include "script/GameRuntime.h"

namespace quilla {

namespace {

// The game's sounds, when the game around the interpreter has them.
GameSound* gameSound(GameRuntime& game) {
    // The hooks object need not implement SoundHost; the cast then gives null, which callers must
    // check.
    auto* host = dynamic_cast<SoundHost*>(&game.hooks());
    return host ? &host->gameSound() : nullptr;
}

// The sound commands tell a missing argument (an empty one included, which
// is how scripts write "the default") from one that is not a number.
int intArgument(const ScriptLine& line, std::size_t index, int missing, int notNumber) {
    // With missing 1 and notNumber 2, an empty argument gives 1, "x" gives 2 and "500" gives 500.
    const std::string_view text = args::at(line, index);
    if (text.empty()) return missing;
    return args::toInt(text, notNumber);
}

template <class C> CommandSet::Factory make() {
    return [](GameRuntime& game) -> std::unique_ptr<Command> { return std::make_unique<C>(game); };
}

} // namespace

void registerSoundCommands(CommandSet& commands) {
    commands.replace(".playBGM", make<PlayBgmCommand>());
    commands.replace(".playSE", make<PlaySeCommand>());
    commands.replace(".playSE2", make<PlaySe2Command>());
    commands.replace(".playVoice", make<PlayVoiceCommand>());
}

void PlayBgmCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    name_ = Text();
    // `.playBGM song * x` gives fade-in 1 for the empty argument, fade-out 2 for the unreadable
    // one and volume 100 for the absent one.
    fadeIn_ = intArgument(line, 1, 1, 2);
    fadeOut_ = intArgument(line, 2, 1, 2);
    volume_ = intArgument(line, 3, 100, 100);
}

bool PlayBgmCommand::Execute() {
    if (GameSound* sound = gameSound(Game())) sound->playMusic(name_, fadeIn_, fadeOut_, volume_);
    return true;
}

template <GameSound::Effect Role> void PlayEffectCommand<Role>::Parse(const ScriptLine& line) {
    Command::Parse(line);
    name_ = this->Text();
    const std::string_view looping = args::at(line, 1);
    // Only the first letter counts, and its case matters: "t" and "true" repeat, "True" and "1"
    // play once.
    looping_ = !looping.empty() && looping.front() == 't' ? GameSound::Looping::Repeat
                                                          : GameSound::Looping::Once;
    fadeIn_ = intArgument(line, 2, 2, 2);
    fadeOut_ = intArgument(line, 3, 2, 2);
}

template <GameSound::Effect Role> bool PlayEffectCommand<Role>::Execute() {
    // The base class depends on the template parameter, so its members are reached through this->.
    if (GameSound* sound = gameSound(this->Game()))
        sound->playEffect(Role, name_, looping_, fadeIn_, fadeOut_);
    return true;
}

// The member bodies are in this source file, so both roles are instantiated here for other files
// to link against.
template class PlayEffectCommand<GameSound::Effect::First>;
template class PlayEffectCommand<GameSound::Effect::Second>;

bool PlayVoiceCommand::Execute() {
    // The voice name is not stored by Parse; it is taken from Text() at each run.
    if (GameSound* sound = gameSound(Game())) sound->playVoiceCommand(Text());
    return true;
}

} // namespace quilla
