#pragma once

#include "media/archive/Blowfish.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazArchive.h"
#include "media/archive/PazWriter.h"
#include "support/TestPaths.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace quilla::test {

// Archives built in the test through the packer's library API, written into
// a temporary game directory, and readers opened on them with the game's keys.
class ArchiveFixture : public ::testing::Test {
  protected:
    KeyTable keys = *KeyTable::embedded();
    TempDir dir;

    PazWriter writerFor(const std::string& base, std::uint32_t seed = 7) {
        return *PazWriter::forArchive(keys, base, seed);
    }

    std::string partPath(const std::string& base, int part) {
        return (dir.path() / pazPartFileName(base, part)).string();
    }

    void writePart(const std::string& base, int part, const PazWriter& writer) {
        auto bytes = writer.build();
        ASSERT_TRUE(bytes);
        writeFile(partPath(base, part), *bytes);
    }

    std::unique_ptr<PazArchive> reader(const std::string& base) {
        auto archive = std::make_unique<PazArchive>();
        if (base == "mov") {
            archive->EnableSubstitution();
        } else {
            EXPECT_TRUE(archive->SetDataKey(keys.dataKey(base)));
        }
        EXPECT_TRUE(archive->SetIndexKey(keys.indexKey(base)));
        return archive;
    }

    std::unique_ptr<PazArchive> open(const std::string& base) {
        auto archive = reader(base);
        EXPECT_TRUE(archive->Open((dir.path() / base).string()));
        return archive;
    }

    // Deciphers the index of a built part, lets `edit` change the plain index
    // (its length may change; it is padded to whole blocks again), and
    // enciphers it back, keeping the data after it.
    std::string patchIndex(const std::string& part, const std::string& base,
                           const std::function<void(std::string&)>& edit) {
        std::uint32_t length;
        std::memcpy(&length, part.data(), 4);
        std::string index = part.substr(4, length);
        std::string data = part.substr(4 + length);
        Blowfish cipher;
        EXPECT_TRUE(cipher.setKey(keys.indexKey(base)));
        EXPECT_TRUE(cipher.decipher(reinterpret_cast<std::uint8_t*>(index.data()), index.size()));
        edit(index);
        index.resize((index.size() + 7) / 8 * 8, '\0');
        EXPECT_TRUE(cipher.encipher(reinterpret_cast<std::uint8_t*>(index.data()), index.size()));
        std::uint32_t newLength = static_cast<std::uint32_t>(index.size());
        std::string out(4, '\0');
        std::memcpy(out.data(), &newLength, 4);
        return out + index + data;
    }
};

// Little-endian field helpers for editing plain indexes.
inline void putLe32At(std::string& s, std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::uint32_t le32At(const std::string& s, std::size_t pos) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[pos + i])) << (8 * i);
    return v;
}

// Position of the record (the 24 bytes after the name) of `name` in a plain index.
inline std::size_t recordOf(const std::string& index, const std::string& name) {
    auto at = index.find(name + std::string(1, '\0'));
    EXPECT_NE(at, std::string::npos);
    return at + name.size() + 1;
}

// Deterministic test bytes.
inline std::string patternBytes(std::size_t n, std::uint32_t seed) {
    std::string s(n, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Compressible text-like bytes.
inline std::string textBytes(std::size_t n) {
    std::string s;
    while (s.size() < n)
        s += "the rain on a paper lantern " + std::to_string(s.size() % 97) + "\n";
    s.resize(n);
    return s;
}

} // namespace quilla::test
