/*
 * Checks the ciphers behind the archives against known results and against a second implementation
 * kept in the test. Blowfish is run on published vectors, on refused input and with its key given
 * as raw bytes or as a key object. RC4 is compared with a plain reference, which then also serves
 * to check the keystream laid over entry contents. Keystreams are applied in pieces as well as in
 * one go, since their position must carry over between calls.
 */
#include "media/archive/Blowfish.h"
#include "media/archive/CipherKey.h"
#include "media/archive/ContentKeystream.h"
#include "media/archive/Rc4.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quilla {
namespace {

// Turns two digits at a time into a byte. A single digit left at the end is dropped, and
// std::stoul throws if a pair doesn't start with a hexadecimal digit.
std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The published vectors give each half big-endian; our blocks hold the halves
// little-endian, so each 4-byte group is reversed on the way in and out.
std::vector<std::uint8_t> swapHalves(std::vector<std::uint8_t> b) {
    // Reverses each group of four: 4E F9 97 45 becomes 45 97 F9 4E. Doing it twice restores the
    // input, so one function serves both directions. The length must be a multiple of 4, or the
    // last group would reach past the end.
    for (std::size_t i = 0; i < b.size(); i += 4)
        std::swap(b[i], b[i + 3]), std::swap(b[i + 1], b[i + 2]);
    return b;
}

// One test vector as hexadecimal digits, in the byte order in which such vectors are printed. The
// plain and cipher texts are one block of 8 bytes; the key's length varies.
struct BlowfishVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST(Blowfish, PublishedVectorsWithLittleEndianHalves) {
    const BlowfishVector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        // Short keys are taken cyclically by the key schedule.
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1D2C3B4A5", "FEDCBA9876543210", "9457AA83B1928C0D"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        auto key = fromHex(v.key);
        Blowfish bf;
        ASSERT_TRUE(bf.setKey(key.data(), key.size()));
        // The text is swapped but the key is not: the key schedule takes the key as a sequence of
        // bytes, so the order of the halves doesn't touch it.
        auto block = swapHalves(fromHex(v.plain));
        ASSERT_TRUE(bf.encipher(block.data(), block.size()));
        EXPECT_EQ(swapHalves(block), fromHex(v.cipher));
        // Deciphers the block just enciphered in place, so this also shows that one key setup
        // serves both directions.
        ASSERT_TRUE(bf.decipher(block.data(), block.size()));
        EXPECT_EQ(swapHalves(block), fromHex(v.plain));
    }
}

// Two equal blocks must give equal results. With any chaining between blocks the second would
// differ from the first.
TEST(Blowfish, EcbBlocksAreIndependent) {
    auto key = fromHex("0123456789ABCDEF");
    Blowfish bf;
    ASSERT_TRUE(bf.setKey(key.data(), key.size()));
    std::vector<std::uint8_t> two(16, 0x5A);
    ASSERT_TRUE(bf.encipher(two.data(), two.size()));
    EXPECT_TRUE(std::equal(two.begin(), two.begin() + 8, two.begin() + 8));
}

TEST(Blowfish, RefusalsChangeNothing) {
    Blowfish bf;
    // Twelve bytes hold one whole block and half of another, so passing the full length tests the
    // refusal of a partial block.
    std::vector<std::uint8_t> data(12, 0x11);
    EXPECT_FALSE(bf.decipher(data.data(), 8)) << "no key installed";

    // 57 bytes is one more than the longest key accepted; the same buffer with length 56 gives the
    // longest valid key further down.
    std::vector<std::uint8_t> key(57, 1);
    EXPECT_FALSE(bf.setKey(key.data(), key.size()));
    EXPECT_FALSE(bf.setKey(key.data(), 0));
    EXPECT_FALSE(bf.hasKey());
    ASSERT_TRUE(bf.setKey(key.data(), 56));

    EXPECT_FALSE(bf.decipher(data.data(), 12));
    EXPECT_FALSE(bf.encipher(data.data(), 7));
    // A refused call must not have processed the one whole block before noticing the remainder.
    EXPECT_EQ(data, std::vector<std::uint8_t>(12, 0x11));
    EXPECT_FALSE(bf.decipher(nullptr, 8));
    // Zero bytes is a whole number of blocks, so it succeeds and does nothing.
    EXPECT_TRUE(bf.decipher(data.data(), 0));

    // A refused longer key leaves the installed one in place.
    std::vector<std::uint8_t> block(8, 0x22), expected = block;
    // Enciphers a copy with the valid key as the yardstick. The same block must give the same
    // result after the refused key.
    ASSERT_TRUE(bf.encipher(expected.data(), 8));
    EXPECT_FALSE(bf.setKey(key.data(), 57));
    ASSERT_TRUE(bf.encipher(block.data(), 8));
    EXPECT_EQ(block, expected);
}

// Negation is modulo 256: 0x01 becomes 0xFF and back, while 0x00 and 0x80 are their own negatives.
// An index outside the key yields 0 and no read past the end.
TEST(CipherKey, HandsOutNegatedStoredBytes) {
    const std::array<std::uint8_t, 4> stored = {0x00, 0x01, 0x80, 0xFF};
    CipherKey key = CipherKey::fromStored(stored);
    ASSERT_EQ(key.length(), 4u);
    EXPECT_EQ(key.at(0), 0x00);
    EXPECT_EQ(key.at(1), 0xFF);
    EXPECT_EQ(key.at(2), 0x80);
    EXPECT_EQ(key.at(3), 0x01);
    EXPECT_EQ(key.at(4), 0) << "outside the key";
    EXPECT_EQ(key.at(static_cast<std::size_t>(-1)), 0);

    const std::array<std::uint8_t, 2> working = {0x10, 0xF0};
    CipherKey fromWorking = CipherKey::fromWorking(working);
    EXPECT_EQ(fromWorking.at(0), 0x10);
    EXPECT_EQ(fromWorking.at(1), 0xF0);
    // The stored image is the negated form even when the key was made from working bytes, so 0x10
    // is held as 0xF0.
    EXPECT_EQ(fromWorking.storedImage()[0], 0xF0);
}

// If the cipher took the key object's stored image and not its working bytes, the two results
// would differ.
TEST(Blowfish, KeyObjectSchedulesItsWorkingBytes) {
    const std::array<std::uint8_t, 8> working = {1, 2, 3, 4, 5, 6, 7, 8};
    Blowfish direct, viaKey;
    ASSERT_TRUE(direct.setKey(working.data(), working.size()));
    ASSERT_TRUE(viaKey.setKey(CipherKey::fromWorking(working)));
    std::array<std::uint8_t, 8> a{}, b{};
    ASSERT_TRUE(direct.encipher(a.data(), 8));
    ASSERT_TRUE(viaKey.encipher(b.data(), 8));
    EXPECT_EQ(a, b);
}

// RC4 exactly as the content keystream is defined, for comparison.
std::vector<std::uint8_t> referenceRc4(const std::string& key, std::size_t n) {
    // Starts from the identity table and mixes the key in. The key must not be empty, because its
    // size is the divisor in the index below.
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        // The sum is cut to 8 bits, which is the modulo 256 of RC4. Since i ends at 255, a shorter
        // key repeats and bytes of a key from position 256 on are never used.
        j = static_cast<std::uint8_t>(j + s[i] + static_cast<std::uint8_t>(key[i % key.size()]));
        std::swap(s[i], s[j]);
    }
    std::vector<std::uint8_t> out;
    // The two running indexes start at zero after the key setup and wrap at 256 by their type.
    std::uint8_t a = 0, b = 0;
    for (std::size_t k = 0; k < n; ++k) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        out.push_back(s[static_cast<std::uint8_t>(s[a] + s[b])]);
    }
    return out;
}

TEST(Rc4, MatchesTheKeyScheduleForShortAndOverlongKeys) {
    // The second key is 304 characters long, so its ending lies beyond the 256 bytes that the key
    // setup uses.
    const std::string keys[] = {"Key", std::string(300, 'x') + "tail",
                                contentKeyText("a.png", 10, "p")};
    for (const auto& key : keys) {
        Rc4 rc4;
        ASSERT_TRUE(rc4.setKey(key));
        std::vector<std::uint8_t> out(1000);
        rc4.keystream(out.data(), 600);
        rc4.keystream(out.data() + 600, 400); // continues where it stopped
        EXPECT_EQ(out, referenceRc4(key, 1000));
    }
    // A known RC4 result, so that a mistake shared by the class and the reference above would
    // still be noticed.
    Rc4 known;
    ASSERT_TRUE(known.setKey("Key"));
    std::string text = "Plaintext";
    known.apply(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(std::vector<std::uint8_t>(text.begin(), text.end()), fromHex("BBF316E8D940AF0AD3"));
    Rc4 empty;
    EXPECT_FALSE(empty.setKey(""));
}

TEST(ContentKeystream, KeyTextAndRoundTrip) {
    // The key text is the name, the size as eight upper-case hexadecimal digits and the phrase,
    // joined by single blanks. With an empty phrase the blank after the size remains.
    EXPECT_EQ(contentKeyText("bg01.png", 0x1A2B, "phrase"), "bg01.png 00001A2B phrase");
    EXPECT_EQ(contentKeyText("x", 0xFFFFFFFFu, ""), "x FFFFFFFF ");

    std::string data = "some entry bytes, long enough to cover a few keystream bytes";
    std::string veiled = data;
    auto* p = reinterpret_cast<std::uint8_t*>(veiled.data());
    // p points into the string itself, so the bytes are changed in place.
    applyContentKeystream("e.sc", static_cast<std::uint32_t>(data.size()), "k", p, veiled.size());
    EXPECT_NE(veiled, data);
    auto expected = referenceRc4(
        contentKeyText("e.sc", static_cast<std::uint32_t>(data.size()), "k"), data.size());
    // The keystream is combined by exclusive or, so the veiled byte with the plain byte gives back
    // the keystream byte, which must equal the reference.
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(veiled[i] ^ data[i]), expected[i]) << i;
    // In pieces, as a streaming reader applies it.
    ContentKeystream ks("e.sc", static_cast<std::uint32_t>(data.size()), "k");
    // Applying the same keystream again removes it. The cut after 5 bytes shows that the second
    // call goes on at byte 5 and doesn't start over.
    ks.apply(p, 5);
    ks.apply(p + 5, veiled.size() - 5);
    EXPECT_EQ(veiled, data);
}

} // namespace
} // namespace quilla
