#pragma once

#include "platform/SpeechOutput.h"

#include <memory>

namespace quilla::platform {

// Whether connecting may start the user's speech-dispatcher daemon when none
// runs (the desktop's habit); tests that point at a private daemon, or at
// none, must not start the system one.
enum class SpeechAutospawn { Yes, No };

// Speech through speech-dispatcher, the desktop's common path to the user's
// own synthesiser and voice. libspeechd is loaded when the output is opened,
// not linked: the program starts, and plays silently, on a machine without
// it. The daemon is found as libspeechd finds it (SPEECHD_ADDRESS, else the
// user's default socket). Utterances are text-priority messages of one
// connection, so they queue behind one another and a stop cancels only
// what this program said.
class SpeechDispatcherOutput final : public SpeechOutput {
  public:
    explicit SpeechDispatcherOutput(SpeechAutospawn autospawn = SpeechAutospawn::Yes);
    ~SpeechDispatcherOutput() override;
    SpeechDispatcherOutput(const SpeechDispatcherOutput&) = delete;
    SpeechDispatcherOutput& operator=(const SpeechDispatcherOutput&) = delete;

    [[nodiscard]] bool open(std::string& why) override;
    bool isOpen() const override;
    [[nodiscard]] bool speak(std::string_view utf8, std::string& why) override;
    void stop() override;

  private:
    struct Connection;
    void close();

    SpeechAutospawn autospawn_;
    std::unique_ptr<Connection> connection_;
};

} // namespace quilla::platform
