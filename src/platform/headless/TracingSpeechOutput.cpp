/*
 * Passes speech calls to the trace once open() has run; earlier ones leave no event.
 */
#include "platform/headless/TracingSpeechOutput.h"

#include "util/Trace.h"

namespace quilla::platform {

bool TracingSpeechOutput::open(std::string&) {
    open_ = true;
    return true;
}

bool TracingSpeechOutput::speak(std::string_view utf8, std::string&) {
    if (open_) trace_.event("speak", {utf8});
    return open_;
}

// Leaves open_ set, so speech after a stop is still traced.
void TracingSpeechOutput::stop() {
    if (open_) trace_.event("speakStop");
}

} // namespace quilla::platform
