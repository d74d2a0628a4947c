#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace quilla::test {

// `plain` as one zlib stream made by zlib itself, independent of the
// writer under test.
inline std::string deflateAll(const std::string& plain) {
    std::string out(compressBound(plain.size()), '\0');
    uLongf size = out.size();
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(plain.data()), plain.size()),
              Z_OK);
    out.resize(size);
    return out;
}

} // namespace quilla::test
