// Archive reads against the raw library work they are made of, in the same
// run: a 4 MiB stored keyed entry (OpenEntry deciphers it whole, Read copies
// it out) beside nettle Blowfish over the same enciphered bytes, and a
// compressed keyed entry beside nettle Blowfish plus zlib inflate of the same
// stream. The archive path should stay within 1.25x of its anchor.

#include "media/archive/KeyTable.h"
#include "media/archive/PazArchive.h"
#include "media/archive/PazWriter.h"
#include "util/AtomicFile.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <nettle/blowfish.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using namespace quilla;

constexpr std::size_t kEntrySize = 4u << 20;

struct ArchiveBenchData {
    std::filesystem::path dir;
    std::string stored;           // the stored entry's plain bytes
    std::string packed;           // the compressed entry's plain bytes
    std::string storedEnciphered; // the stored entry as it lies in the file
    std::string packedEnciphered; // the compressed entry as it lies in the file
    std::uint32_t packedStreamSize = 0;
    std::array<std::uint8_t, 32> dataKey{}; // working bytes

    ArchiveBenchData() {
        dir = std::filesystem::temp_directory_path() /
              ("quilla-archive-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        stored.resize(kEntrySize);
        std::uint32_t x = 1;
        for (auto& c : stored) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        // Text-like bytes that compress to roughly a quarter.
        while (packed.size() < kEntrySize) {
            x = x * 1103515245u + 12345u;
            packed += "line " + std::to_string(x % 100000) + " of the moonlit ink\n";
        }
        packed.resize(kEntrySize);

        KeyTable keys = *KeyTable::embedded();
        auto writer = *PazWriter::forArchive(keys, "bg", 1);
        (void)writer.addWithPhrase("stored.bin", stored, std::nullopt, PackMethod::Store);
        (void)writer.addWithPhrase("packed.bin", packed, std::nullopt, PackMethod::Compress);
        std::string file = *writer.build();
        (void)writeFileAtomically(dir / "bg.paz", file);

        PazArchive archive;
        (void)archive.SetIndexKey(keys.indexKey("bg"));
        (void)archive.SetDataKey(keys.dataKey("bg"));
        (void)archive.Open((dir / "bg").string());
        const auto& s = archive.Directory().at("stored.bin");
        const auto& p = archive.Directory().at("packed.bin");
        storedEnciphered = file.substr(s.offset, s.encipheredSize);
        packedEnciphered = file.substr(p.offset, p.encipheredSize);
        packedStreamSize = p.storedSize;
        CipherKey key = keys.dataKey("bg");
        for (std::size_t i = 0; i < dataKey.size(); ++i)
            dataKey[i] = key.at(i);
    }
    ~ArchiveBenchData() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void swapWords(std::string& bytes) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t w;
        std::memcpy(&w, bytes.data() + i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(bytes.data() + i, &w, 4);
    }
}

ArchiveBenchData& data() {
    static ArchiveBenchData d;
    return d;
}

std::unique_ptr<PazArchive> openBg() {
    KeyTable keys = *KeyTable::embedded();
    auto archive = std::make_unique<PazArchive>();
    (void)archive->SetIndexKey(keys.indexKey("bg"));
    (void)archive->SetDataKey(keys.dataKey("bg"));
    (void)archive->Open((data().dir / "bg").string());
    return archive;
}

void BM_ArchiveStoredKeyedRead(benchmark::State& state) {
    auto archive = openBg();
    std::string out(kEntrySize, '\0');
    for (auto _ : state) {
        if (!archive->OpenEntry("stored.bin") ||
            archive->Read(out.data(), kEntrySize) != static_cast<std::int64_t>(kEntrySize))
            state.SkipWithError("read failed");
        archive->CloseEntry();
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data().stored) state.SkipWithError("wrong bytes");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}

// Anchor: nettle Blowfish over the same enciphered bytes (nettle's own byte
// order; the archive adds the swap to little-endian halves and the file read).
void BM_RawBlowfishStored(benchmark::State& state) {
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, data().dataKey.size(), data().dataKey.data());
    std::string buf = data().storedEnciphered;
    for (auto _ : state) {
        blowfish_decrypt(&ctx, buf.size(), reinterpret_cast<std::uint8_t*>(buf.data()),
                         reinterpret_cast<const std::uint8_t*>(buf.data()));
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}

void BM_ArchiveCompressedKeyedRead(benchmark::State& state) {
    auto archive = openBg();
    std::string out(kEntrySize, '\0');
    for (auto _ : state) {
        if (!archive->OpenEntry("packed.bin") ||
            archive->Read(out.data(), kEntrySize) != static_cast<std::int64_t>(kEntrySize))
            state.SkipWithError("read failed");
        archive->CloseEntry();
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data().packed) state.SkipWithError("wrong bytes");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}

// Anchor: the same work done raw: nettle Blowfish over the enciphered stream,
// then one zlib inflate of it into the output.
void BM_RawBlowfishInflate(benchmark::State& state) {
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, data().dataKey.size(), data().dataKey.data());
    std::string buf(data().packedEnciphered.size(), '\0');
    std::string out(kEntrySize, '\0');
    for (auto _ : state) {
        // Nettle reads the halves big-endian: the bytes are put in its order
        // and back around the timed decipher (the archive's own swaps are part
        // of what it is measured on, not of the anchor).
        state.PauseTiming();
        std::memcpy(buf.data(), data().packedEnciphered.data(), buf.size());
        swapWords(buf);
        state.ResumeTiming();
        blowfish_decrypt(&ctx, buf.size(), reinterpret_cast<std::uint8_t*>(buf.data()),
                         reinterpret_cast<const std::uint8_t*>(buf.data()));
        benchmark::DoNotOptimize(buf.data());
        state.PauseTiming();
        swapWords(buf);
        state.ResumeTiming();
        uLongf outSize = out.size();
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                       reinterpret_cast<const Bytef*>(buf.data()), data().packedStreamSize) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}

// Inflate alone, for reference.
void BM_RawInflateOnly(benchmark::State& state) {
    std::string stream = data().packedEnciphered;
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, data().dataKey.size(), data().dataKey.data());
    swapWords(stream);
    blowfish_decrypt(&ctx, stream.size(), reinterpret_cast<std::uint8_t*>(stream.data()),
                     reinterpret_cast<const std::uint8_t*>(stream.data()));
    swapWords(stream);
    std::string out(kEntrySize, '\0');
    for (auto _ : state) {
        uLongf outSize = out.size();
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                       reinterpret_cast<const Bytef*>(stream.data()),
                       data().packedStreamSize) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}

} // namespace

BENCHMARK(BM_ArchiveStoredKeyedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBlowfishStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveCompressedKeyedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBlowfishInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflateOnly)->Unit(benchmark::kMillisecond);
