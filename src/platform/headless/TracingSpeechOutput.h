#pragma once

#include "platform/SpeechOutput.h"

namespace quilla {
class Trace;
}

namespace quilla::platform {

// Speech for headless runs: nothing is said, each utterance becomes a
// "speak" event of the trace (its text, UTF-8) and each stop a "speakStop",
// so that tests and authors see what a player would hear, and in what order.
class TracingSpeechOutput final : public SpeechOutput {
  public:
    explicit TracingSpeechOutput(Trace& trace) : trace_(trace) {}

    [[nodiscard]] bool open(std::string& why) override;
    bool isOpen() const override { return open_; }
    [[nodiscard]] bool speak(std::string_view utf8, std::string& why) override;
    void stop() override;

  private:
    Trace& trace_;
    bool open_ = false;
};

} // namespace quilla::platform
