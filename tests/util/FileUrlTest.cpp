// Addresses of local files for the desktop's opener.
#include "util/FileUrl.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

// Compares whole URLs from fileUrl: slashes, letters, digits and the signs . ~ _ - stay as they
// are, while a UTF-8 character is escaped byte by byte, so ゲ becomes %E3%82%B2.
TEST(FileUrl, EscapesEveryByteButTheUnreservedOnes) {
    struct Case {
        const char* path;
        const char* url;
    };
    for (const Case c : {Case{"/games/demo/help/index.html", "file:///games/demo/help/index.html"},
                         Case{"/my games/a#b?c%.chm", "file:///my%20games/a%23b%3Fc%25.chm"},
                         Case{"/ゲーム/x~y_z-1", "file:///%E3%82%B2%E3%83%BC%E3%83%A0/x~y_z-1"}})
        EXPECT_EQ(fileUrl(c.path), c.url) << c.path;
}

} // namespace
} // namespace quilla
