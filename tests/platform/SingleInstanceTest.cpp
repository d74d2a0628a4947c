#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

TEST(SingleInstance, HolderThatDoesNotListenIsUnreachable) {
    const auto name = uniqueName("deaf");
    // Take the name the same way, but never listen on it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);

    SingleInstance second;
    EXPECT_EQ(second.claim(name), InstanceCheck::OtherUnreachable);
    ::close(fd);
}

TEST(SingleInstance, OverlongNamesAreCutNotRejected) {
    const std::string name = uniqueName("long") + std::string(300, 'x');
    SingleInstance first, second;
    ASSERT_EQ(first.claim(name), InstanceCheck::First);
    EXPECT_EQ(second.claim(name), InstanceCheck::OtherRaised);
    EXPECT_TRUE(first.takeRaiseRequest());
}
