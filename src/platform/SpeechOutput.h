#pragma once

#include <string>
#include <string_view>

namespace quilla::platform {

// The desktop's speech synthesiser, for reading the game aloud: the program
// hands it UTF-8 text, which is spoken after whatever is being said, and can
// cut off everything it gave. The speech-dispatcher backend serves the
// program; the tracing backend writes each utterance into a headless run's
// trace instead of saying it.
class SpeechOutput {
  public:
    virtual ~SpeechOutput() = default;
    // Connects to the synthesiser. False, with the reason in `why`, when
    // there is none; the program then plays on silently.
    [[nodiscard]] virtual bool open(std::string& why) = 0;
    virtual bool isOpen() const = 0;
    // Queues `utf8` behind what is being said. False when the synthesiser
    // went away (the output is closed then, with the reason in `why`).
    [[nodiscard]] virtual bool speak(std::string_view utf8, std::string& why) = 0;
    // Stops what is being said and drops everything queued.
    virtual void stop() = 0;
};

} // namespace quilla::platform
