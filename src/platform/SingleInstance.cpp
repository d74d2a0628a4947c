#include "platform/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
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

// The per-user name: the instance name, cut so that the user id always fits.
std::string userName(const std::string& name, unsigned userId) {
    const std::string suffix = " uid " + std::to_string(userId);
    const std::size_t room = sizeof(sockaddr_un::sun_path) - 1 - suffix.size();
    return name.substr(0, std::min(name.size(), room)) + suffix;
}

// A socket bound to `name`, or -1 (errno tells why).
int bindName(const std::string& name) {
    sockaddr_un address;
    const socklen_t length = abstractAddress(name, address);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// What a second copy sends; any connection counts, the byte just makes the
// request explicit.
constexpr char raiseRequest = 'R';

// How long a second copy waits for a holder whose queue is full.
constexpr auto kConnectWait = std::chrono::milliseconds(500);

enum class Connect { Sent, NoSuchName, NoAnswer };

// Connects without blocking: a full queue is retried for a short while, then
// given up.
Connect sendRaise(const std::string& name) {
    sockaddr_un address;
    const socklen_t length = abstractAddress(name, address);
    const auto deadline = std::chrono::steady_clock::now() + kConnectWait;
    for (;;) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Connect::NoAnswer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            const bool sent = ::send(fd, &raiseRequest, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
            ::close(fd);
            return sent ? Connect::Sent : Connect::NoAnswer;
        }
        const int error = errno;
        ::close(fd);
        if (error == ECONNREFUSED || error == ENOENT)
            return Connect::NoSuchName;
        if (error != EAGAIN || std::chrono::steady_clock::now() >= deadline)
            return Connect::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

SingleInstance::SingleInstance(unsigned userId) : userId_(userId) {}

SingleInstance::~SingleInstance() {
    release();
}

unsigned SingleInstance::currentUser() {
    return static_cast<unsigned>(::getuid());
}

void SingleInstance::release() {
    if (listener_ >= 0)
        ::close(listener_);
    if (claim_ >= 0)
        ::close(claim_);
    listener_ = claim_ = -1;
}

InstanceCheck SingleInstance::claim(const std::string& name) {
    release();
    int fd = bindName(name);
    if (fd >= 0) {
        claim_ = fd;
        listener_ = bindName(userName(name, userId_));
        // Holding the name without listening still keeps others out; they
        // will report the holder unreachable.
        if (listener_ >= 0 && ::listen(listener_, 4) != 0) {
        }
        return InstanceCheck::First;
    }
    if (errno != EADDRINUSE)
        return InstanceCheck::First; // no way to check: run as the only copy

    switch (sendRaise(userName(name, userId_))) {
    case Connect::Sent: return InstanceCheck::OtherRaised;
    case Connect::NoAnswer: return InstanceCheck::OtherUnreachable;
    case Connect::NoSuchName: break;
    }
    // The name is held, but not by this user: another user's copy, unless
    // this user's copy holds it without listening (its name is then bound).
    int probe = bindName(userName(name, userId_));
    if (probe < 0)
        return InstanceCheck::OtherUnreachable;
    ::close(probe);
    return InstanceCheck::OtherUser;
}

bool SingleInstance::takeRaiseRequest() {
    if (listener_ < 0)
        return false;
    // Asked on every pass of the main loop: a look at the socket costs far
    // less than an accept, which makes and throws away a socket each time.
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0)
        return false;
    bool asked = false;
    for (;;) {
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break; // EAGAIN: nobody else is waiting
        // Only a copy of the same user may raise this window: another user
        // who finds the name can connect as well, so the peer is checked.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
            peer.uid == ::getuid())
            asked = true;
        ::close(client);
    }
    return asked;
}

} // namespace quilla::platform
