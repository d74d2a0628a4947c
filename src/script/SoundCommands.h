#pragma once

#include "script/Command.h"
#include "script/GameSound.h"

#include <string>

namespace quilla {

class CommandSet;

// Puts the sound commands in place of their placeholders.
void registerSoundCommands(CommandSet& commands);

// `.playBGM name [fadeIn] [fadeOut] [volume]`: fade-in step 1, fade-out
// interval 1 and volume 100 when an argument is missing; 2, 2 and 100 when it
// is there but not a number.
class PlayBgmCommand final : public CommandOf<PlayBgmCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

    const std::string& name() const { return name_; }
    int fadeIn() const { return fadeIn_; }
    int fadeOut() const { return fadeOut_; }
    int volume() const { return volume_; }

  private:
    std::string name_;
    int fadeIn_ = 1;
    int fadeOut_ = 1;
    int volume_ = 100;
};

// `.playSE name [looping] [fadeIn] [fadeOut]` and `.playSE2` (the second
// effect): looping when the argument begins with "t"; fade-in step and
// fade-out interval 2 either way.
template <GameSound::Effect Role>
class PlayEffectCommand final : public CommandOf<PlayEffectCommand<Role>> {
  public:
    using CommandOf<PlayEffectCommand<Role>>::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

    const std::string& name() const { return name_; }
    GameSound::Looping looping() const { return looping_; }
    int fadeIn() const { return fadeIn_; }
    int fadeOut() const { return fadeOut_; }

  private:
    std::string name_;
    GameSound::Looping looping_ = GameSound::Looping::Once;
    int fadeIn_ = 2;
    int fadeOut_ = 2;
};

using PlaySeCommand = PlayEffectCommand<GameSound::Effect::First>;
using PlaySe2Command = PlayEffectCommand<GameSound::Effect::Second>;

// `.playVoice name`
class PlayVoiceCommand final : public CommandOf<PlayVoiceCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

} // namespace quilla
