#pragma once

#include "platform/Platform.h"

#include <string>

namespace quilla::platform {

// Keeps a second copy of the program from running: the first copy holds a
// Unix-domain socket in the abstract namespace (it vanishes with the process,
// so a crash leaves nothing behind) named after the instance name, and a later
// copy that finds the name taken connects to it to ask the first copy to show
// its window.
class SingleInstance {
  public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Claims `name`. First: this copy now holds it (also when sockets are not
    // available at all: the check is then skipped). OtherRaised: another copy
    // holds it and was asked to show its window. OtherUnreachable: the name is
    // held but nobody answers on it.
    InstanceCheck claim(const std::string& name);

    // True when another copy asked, since the last call, for this copy's
    // window to be shown. Never blocks.
    bool takeRaiseRequest();

    bool holding() const { return listener_ >= 0; }

  private:
    int listener_ = -1;
};

} // namespace quilla::platform
