#include "platform/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quilla::platform {

namespace {

// An abstract socket address: a zero byte, then the name (not terminated).
// Names longer than the address allows are cut.
socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// What a second copy sends; any connection counts, the byte just makes the
// request explicit.
constexpr char raiseRequest = 'R';

} // namespace

SingleInstance::~SingleInstance() {
    if (listener_ >= 0) ::close(listener_);
}

InstanceCheck SingleInstance::claim(const std::string& name) {
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
    sockaddr_un address;
    socklen_t length = abstractAddress(name, address);

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return InstanceCheck::First; // no way to check: run as the only copy
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        if (::listen(fd, 4) != 0) {
            // Holding the name without listening still keeps others out;
            // they will report the holder unreachable.
        }
        listener_ = fd;
        return InstanceCheck::First;
    }
    int bindError = errno;
    ::close(fd);
    if (bindError != EADDRINUSE) return InstanceCheck::First;

    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return InstanceCheck::OtherUnreachable;
    InstanceCheck result = InstanceCheck::OtherUnreachable;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::send(fd, &raiseRequest, 1, MSG_NOSIGNAL) == 1)
        result = InstanceCheck::OtherRaised;
    ::close(fd);
    return result;
}

bool SingleInstance::takeRaiseRequest() {
    if (listener_ < 0) return false;
    bool asked = false;
    for (;;) {
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break; // EAGAIN: nobody else is waiting
        asked = true;
        ::close(client);
    }
    return asked;
}

} // namespace quilla::platform
