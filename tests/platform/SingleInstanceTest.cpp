#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quilla::platform;

namespace {

// A name no other test run uses at the same time.
std::string uniqueName(const char* what) {
    return std::string("quilla test ") + what + " " + std::to_string(::getpid());
}

} // namespace

TEST(SingleInstance, SecondCopyRaisesTheFirst) {
    const auto name = uniqueName("raise");
    SingleInstance first;
    EXPECT_FALSE(first.takeRaiseRequest()); // nothing held yet
    ASSERT_EQ(first.claim(name), InstanceCheck::First);
    EXPECT_TRUE(first.holding());
    EXPECT_FALSE(first.takeRaiseRequest());

    SingleInstance second;
    EXPECT_EQ(second.claim(name), InstanceCheck::OtherRaised);
    EXPECT_FALSE(second.holding());
    EXPECT_TRUE(first.takeRaiseRequest());
    EXPECT_FALSE(first.takeRaiseRequest()); // one request, one raise

    // Two requests before a poll are taken together.
    EXPECT_EQ(second.claim(name), InstanceCheck::OtherRaised);
    EXPECT_EQ(second.claim(name), InstanceCheck::OtherRaised);
    EXPECT_TRUE(first.takeRaiseRequest());
    EXPECT_FALSE(first.takeRaiseRequest());

    // Other names are not affected.
    SingleInstance other;
    EXPECT_EQ(other.claim(name + " else"), InstanceCheck::First);
}

TEST(SingleInstance, NameIsFreedWhenTheFirstCopyEnds) {
    const auto name = uniqueName("release");
    {
        SingleInstance first;
        ASSERT_EQ(first.claim(name), InstanceCheck::First);
    }
    SingleInstance next;
    EXPECT_EQ(next.claim(name), InstanceCheck::First);
}

// Binds an abstract name the way the program does, without listening.
int bindOnly(const std::string& name) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
    return fd;
}

TEST(SingleInstance, AnotherUsersCopyIsReportedAndNotRaised) {
    const auto name = uniqueName("users");
    SingleInstance first(1000);
    ASSERT_EQ(first.claim(name), InstanceCheck::First);
    SingleInstance otherUser(1001);
    EXPECT_EQ(otherUser.claim(name), InstanceCheck::OtherUser);
    EXPECT_FALSE(otherUser.holding());
    EXPECT_FALSE(first.takeRaiseRequest()) << "another user cannot raise this copy";
    SingleInstance sameUser(1000);
    EXPECT_EQ(sameUser.claim(name), InstanceCheck::OtherRaised);
    EXPECT_TRUE(first.takeRaiseRequest());
}

TEST(SingleInstance, HolderThatDoesNotListenIsUnreachable) {
    const auto name = uniqueName("deaf");
    // The machine-wide name and this user's name taken, nobody listening.
    const int claim = bindOnly(name);
    const int user = bindOnly(name + " uid " + std::to_string(SingleInstance::currentUser()));
    SingleInstance second;
    EXPECT_EQ(second.claim(name), InstanceCheck::OtherUnreachable);
    ::close(user);
    ::close(claim);
}

TEST(SingleInstance, AHolderThatNeverAnswersDoesNotHoldTheNextCopy) {
    // The first copy is stuck and takes no connection: its queue fills, and
    // later copies give up after a short wait instead of blocking.
    const auto name = uniqueName("stuck");
    SingleInstance first;
    ASSERT_EQ(first.claim(name), InstanceCheck::First);
    InstanceCheck last = InstanceCheck::OtherRaised;
    int tries = 0;
    while (last == InstanceCheck::OtherRaised && tries < 64) {
        SingleInstance next;
        last = next.claim(name);
        ++tries;
    }
    EXPECT_EQ(last, InstanceCheck::OtherUnreachable);
    EXPECT_LT(tries, 64);
    EXPECT_TRUE(first.takeRaiseRequest()) << "the queued requests are still there";
}

TEST(SingleInstance, OverlongNamesAreCutNotRejected) {
    const std::string name = uniqueName("long") + std::string(300, 'x');
    SingleInstance first, second;
    ASSERT_EQ(first.claim(name), InstanceCheck::First);
    EXPECT_EQ(second.claim(name), InstanceCheck::OtherRaised);
    EXPECT_TRUE(first.takeRaiseRequest());
}

TEST(SingleInstance, AnotherUserCannotRaiseTheWindowThroughTheSocket) {
    // Abstract sockets have no permissions: any user who knows the name can
    // connect. Only connections of the holder's own user count as requests.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const auto name = uniqueName("peer");
    SingleInstance first;
    ASSERT_EQ(first.claim(name), InstanceCheck::First);
    const unsigned holder = SingleInstance::currentUser();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user aiming at the holder's own per-user socket.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        SingleInstance impostor(holder);
        ::_exit(impostor.claim(name) == InstanceCheck::OtherRaised ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0); // it did get through to the socket
    EXPECT_FALSE(first.takeRaiseRequest());

    SingleInstance same;
    EXPECT_EQ(same.claim(name), InstanceCheck::OtherRaised);
    EXPECT_TRUE(first.takeRaiseRequest());
}
