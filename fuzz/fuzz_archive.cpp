// Feeds arbitrary bytes to the archive reader as a part file: the index
// parser (keyed and substitution mode, base and further part) and then every
// entry it accepted, read whole and in pieces, with seeks.

#include "media/archive/Blowfish.h"
#include "media/archive/KeyTable.h"
#include "media/archive/MemoryEntry.h"
#include "media/archive/PazArchive.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quilla;

namespace {

const KeyTable& keys() {
    static const KeyTable table = *KeyTable::embedded();
    return table;
}

std::string tempBase() {
    static const std::string base = [] {
        char dir[] = "/tmp/fuzz-archive-XXXXXX";
        const char* made = ::mkdtemp(dir);
        return std::string(made ? made : "/tmp") + "/bg";
    }();
    return base;
}

void exercise(PazArchive& archive, std::uint8_t selector) {
    std::vector<std::string> names;
    for (const auto& [name, rec] : archive.Directory())
        names.push_back(name);
    std::vector<std::uint8_t> buf(1 << 16);
    for (const std::string& name : names) {
        if (!archive.OpenEntry(name)) continue;
        std::uint32_t size = archive.Size();
        if (selector & 1) {
            MemoryEntry entry;
            if (entry.Load(archive, std::string_view("phrase")))
                while (entry.Read(buf.data(), 777) > 0) {
                }
        } else {
            for (int i = 0; i < 64; ++i)
                if (archive.Read(buf.data(), 1 + (i * 997) % buf.size()) <= 0) break;
        }
        if (selector & 2) {
            (void)archive.Seek(size / 2);
            (void)archive.Read(buf.data(), 100);
            (void)archive.Seek(0);
            (void)archive.Read(buf.data(), size < buf.size() ? size : buf.size());
        }
        archive.CloseEntry();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = data[0];
    const std::string base = tempBase();
    // Bit 2: the index is written enciphered with the real key, so that the
    // parser sees the fuzzer's bytes as the plain index rather than noise.
    std::string part(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((selector & 4) && part.size() >= 4) {
        std::uint32_t length = static_cast<std::uint32_t>(part.size() - 4) & ~7u;
        for (int i = 0; i < 4; ++i)
            part[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
        Blowfish cipher;
        if (cipher.setKey(keys().indexKey(selector & 8 ? "mov" : "bg")))
            (void)cipher.encipher(reinterpret_cast<std::uint8_t*>(part.data() + 4), length);
    }
    const bool furtherPart = selector & 16;
    std::FILE* f = std::fopen((base + (furtherPart ? "1.paz" : ".paz")).c_str(), "wb");
    if (!f) return 0;
    std::fwrite(part.data(), 1, part.size(), f);
    std::fclose(f);
    if (!furtherPart) std::remove((base + "1.paz").c_str());

    PazArchive archive;
    if (selector & 8) {
        archive.EnableSubstitution();
        (void)archive.SetIndexKey(keys().indexKey("mov"));
    } else {
        (void)archive.SetIndexKey(keys().indexKey("bg"));
        (void)archive.SetDataKey(keys().dataKey("bg"));
    }
    if (furtherPart)
        (void)archive.OpenPart(base, 1);
    else
        (void)archive.Open(base);
    exercise(archive, selector);
    return 0;
}
