#pragma once

#include "platform/Platform.h"

#include <string>

namespace quilla::platform {

// Keeps a second copy of the program from running: the first copy holds a
// Unix-domain socket in the abstract namespace (it vanishes with the process,
// so a crash leaves nothing behind) named after the instance name, for the
// whole machine, and listens on a second one whose name carries its user id.
// A later copy that finds the name taken connects to the socket of its own
// user to ask the first copy to show its window; when its user has none, the
// copy that runs belongs to another user. Connecting never blocks: a holder
// that does not take the connection within a short wait is unreachable.
class SingleInstance {
  public:
    // `userId`: whose copy this is (the real user id unless a test fakes it).
    explicit SingleInstance(unsigned userId = currentUser());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Claims `name`. First: this copy now holds it (also when sockets are not
    // available at all: the check is then skipped). OtherRaised: a copy of
    // the same user holds it and was asked to show its window. OtherUser: a
    // copy of another user holds it. OtherUnreachable: the name is held but
    // nobody answers on it.
    InstanceCheck claim(const std::string& name);

    // True when another copy asked, since the last call, for this copy's
    // window to be shown. Never blocks.
    bool takeRaiseRequest();

    bool holding() const { return listener_ >= 0; }

    static unsigned currentUser();

  private:
    void release();

    unsigned userId_;
    int claim_ = -1;    // the machine-wide name
    int listener_ = -1; // the per-user name, where raise requests arrive
};

} // namespace quilla::platform
