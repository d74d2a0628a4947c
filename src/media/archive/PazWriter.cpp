/*
 * Packs named byte strings into one archive part in memory and can write it to disk. Adding an
 * entry checks its name, applies the content keystream, then compresses or substitutes the bytes
 * and queues the result; enciphering waits until the whole part is built, when the index is laid
 * out ahead of the data. In substitution mode a stored entry is mapped through the table as it is
 * added, while the index receives the table as it stands at build time, so a replacement table has
 * to be set before the first entry.
 */
#include "media/archive/PazWriter.h"

#include "media/archive/Blowfish.h"
#include "media/archive/ContentKeystream.h"
#include "util/AtomicFile.h"
#include "util/Random.h"
#include "util/ShiftJis.h"

#include <cstring>
#include <limits>
#include <set>
#include <zlib.h>

namespace quilla {

namespace {

// Shifting out the low byte first makes the result independent of the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void putLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putLe16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// Rounds up to Blowfish's 8-byte block: 13 gives 20 & ~7 = 16, while 16 and 0 stay as they are.
// The sum would wrap within 7 of the 32-bit limit, which the size check in addWithPhrase rules out
// for entries.
std::uint32_t roundUp8(std::uint32_t v) {
    return (v + 7u) & ~7u;
}

bool zlibCompress(std::string_view in, std::string& out) {
    // compressBound gives the worst-case size, so the output buffer cannot be too small. compress2
    // then overwrites `bound` with the length really used, and the second resize trims to it.
    uLongf bound = compressBound(static_cast<uLong>(in.size()));
    out.resize(bound);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound,
                  reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(bound);
    return true;
}

// Always returns false, so a bool function can report and leave in one statement. Functions
// returning an optional call it for the message and return nullopt themselves.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

} // namespace

PazWriter::PazWriter(ArchiveMode mode, CipherKey indexKey, CipherKey dataKey, std::uint32_t seed)
    : mode_(mode), indexKey_(std::move(indexKey)), dataKey_(std::move(dataKey)) {
    // Starts from the identity mapping. The shuffle below only swaps elements, so each byte value
    // still occurs exactly once and the mapping can be inverted.
    for (std::size_t i = 0; i < table_.size(); ++i)
        table_[i] = static_cast<std::uint8_t>(i);
    if (mode_ == ArchiveMode::Substitution) {
        dataKey_ = CipherKey();
        // Fisher-Yates over the engine's own generator: the same seed gives
        // the same table on every platform.
        Random rng(seed);
        for (std::size_t i = table_.size() - 1; i > 0; --i) {
            auto r = (static_cast<std::uint32_t>(rng.next()) << 15) |
                     static_cast<std::uint32_t>(rng.next());
            std::swap(table_[i], table_[r % (i + 1)]);
        }
    }
}

std::optional<PazWriter> PazWriter::forArchive(const KeyTable& keys, std::string_view baseName,
                                               std::uint32_t seed, std::string* error) {
    // The movie archive needs an index key only, since its data goes through the table; every
    // other name needs both keys.
    const bool movies = baseName == "mov";
    if (!keys.indexKeyImage(baseName) || (!movies && !keys.dataKeyImage(baseName))) {
        if (error)
            *error = "no keys for archive \"" + std::string(baseName) +
                     "\" (expected scr, bg, st, sys, bgm, voice, se or mov)";
        return std::nullopt;
    }
    PazWriter writer(movies ? ArchiveMode::Substitution : ArchiveMode::Keyed,
                     keys.indexKey(baseName), movies ? CipherKey() : keys.dataKey(baseName), seed);
    // The order of `kinds` fixes which slot of phrases_ belongs to which kind, and the switch in
    // add() relies on it. A kind without a phrase leaves its slot empty, and its entries are then
    // added without a keystream.
    writer.havePhrases_ = true;
    const ContentKind kinds[3] = {ContentKind::Script, ContentKind::Picture, ContentKind::Sound};
    for (int i = 0; i < 3; ++i)
        if (auto p = keys.phrase(kinds[i])) writer.phrases_[i] = std::string(*p);
    return writer;
}

bool PazWriter::IsValidName(std::string_view name, std::string* why) {
    if (name.empty()) return fail(why, "the name is empty");
    if (name.size() > PazFormat::kMaxNameLength)
        return fail(why, "the name is longer than " + std::to_string(PazFormat::kMaxNameLength) +
                             " bytes");
    if (name == "." || name == "..")
        return fail(why, "\"" + std::string(name) + "\" is not a file name");
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto b = static_cast<std::uint8_t>(name[i]);
        if (b == 0) return fail(why, "the name contains a zero byte");
        if (sjis::isLeadByte(b)) {
            // The trail byte may be '\\' (0x5C) in Shift-JIS; it is part of the
            // character, not a separator.
            if (i + 1 >= name.size() || name[i + 1] == 0)
                return fail(why, "the name ends inside a two-byte character");
            // Steps over the trail byte; the loop's own increment then moves to the next
            // character. The pair 83 5C thus passes as one character, while a 5C standing alone is
            // refused.
            ++i;
            continue;
        }
        if (b == '/' || b == '\\') return fail(why, "the name contains a path separator");
    }
    return true;
}

bool PazWriter::add(std::string_view name, std::string_view bytes, PackMethod method,
                    std::string* error) {
    std::optional<std::string_view> phrase;
    if (havePhrases_) {
        switch (contentKindOf(name)) {
        case ContentKind::Script:
            phrase = phrases_[0];
            break;
        case ContentKind::Picture:
            phrase = phrases_[1];
            break;
        case ContentKind::Sound:
            phrase = phrases_[2];
            break;
        case ContentKind::None:
            break;
        }
    }
    return addWithPhrase(name, bytes, phrase, method, error);
}

// Every check and conversion works on local copies, and entries_ grows only at the very end, so a
// failed call leaves the writer as it was.
bool PazWriter::addWithPhrase(std::string_view name, std::string_view bytes,
                              std::optional<std::string_view> phrase, PackMethod method,
                              std::string* error) {
    std::string why;
    if (!IsValidName(name, &why)) return fail(error, why);
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return fail(error, "the entry is larger than 4 GiB");
    // The lowered name serves both the duplicate check and the keystream, so letter case in `name`
    // does not affect the keystream. The entry itself keeps the name as given.
    std::string normalised = sjis::lowerName(name);
    for (const Entry& e : entries_)
        if (sjis::lowerName(e.name) == normalised)
            return fail(error, "an entry named \"" + e.name + "\" is already in the archive");

    Entry entry;
    entry.name = std::string(name);
    entry.unpackedSize = static_cast<std::uint32_t>(bytes.size());
    // The archive carries the entry with its content keystream applied; the
    // loader undoes it after the archive has decoded the entry.
    std::string plain(bytes);
    if (phrase)
        applyContentKeystream(normalised, entry.unpackedSize, *phrase,
                              reinterpret_cast<std::uint8_t*>(plain.data()), plain.size());
    std::string packed;
    bool useZlib = false;
    if (method != PackMethod::Store) {
        if (!zlibCompress(plain, packed)) return fail(error, "zlib could not compress the entry");
        // Auto needs a real gain: a tie stays stored, and so does an empty entry, whose zlib
        // stream is longer than its zero bytes. Compress keeps the zlib form even when it is
        // larger.
        useZlib = method == PackMethod::Compress || packed.size() < plain.size();
    }
    if (useZlib) {
        entry.method = kMethodZlib;
        entry.stored = std::move(packed);
    } else {
        entry.method = kMethodStored;
        entry.stored = std::move(plain);
        // Only stored entries pass through the table; zlib entries go out as plain zlib streams in
        // this mode.
        if (mode_ == ArchiveMode::Substitution)
            for (char& c : entry.stored)
                c = static_cast<char>(table_[static_cast<std::uint8_t>(c)]);
    }
    // The margin of 8 leaves room for block padding: the largest size let through, 4294967287,
    // rounds up to 4294967288 and still fits 32 bits.
    if (entry.stored.size() > std::numeric_limits<std::uint32_t>::max() - 8)
        return fail(error, "the entry is larger than 4 GiB");
    entries_.push_back(std::move(entry));
    return true;
}

std::optional<std::string> PazWriter::build(std::string* error) const {
    const bool keyed = mode_ == ArchiveMode::Keyed;
    Blowfish indexCipher, dataCipher;
    // An empty key is never scheduled, so hasKey() stays false and the later steps leave those
    // bytes unenciphered.
    if (!indexKey_.empty() && !indexCipher.setKey(indexKey_)) {
        fail(error, "the index key cannot be used");
        return std::nullopt;
    }
    if (keyed && !dataKey_.empty() && !dataCipher.setKey(dataKey_)) {
        fail(error, "the data key cannot be used");
        return std::nullopt;
    }
    const bool encipherData = keyed && dataCipher.hasKey();

    // Sizes on disk, to lay out the data before the index is written.
    std::vector<std::uint32_t> diskSize;
    // Counts the 4-byte entry count, plus the 256-byte table in substitution mode. The length
    // prefix in front of the index is not included.
    std::uint64_t indexLength = 4 + (keyed ? 0 : PazFormat::kTableSize);
    for (const Entry& e : entries_) {
        auto stored = static_cast<std::uint32_t>(e.stored.size());
        diskSize.push_back(encipherData ? roundUp8(stored) : stored);
        indexLength += e.name.size() + 1 + PazFormat::kRecordSize;
    }
    // One keyed entry named "a.txt" needs 4 + 5 + 1 + 24 = 34 bytes, rounded up to 40. The
    // rounding applies with or without an index key.
    indexLength = (indexLength + 7) & ~std::uint64_t{7};
    if (indexLength > std::numeric_limits<std::uint32_t>::max()) {
        fail(error, "the index is larger than 4 GiB");
        return std::nullopt;
    }

    std::string index;
    index.reserve(indexLength);
    putLe32(index, static_cast<std::uint32_t>(entries_.size()));
    if (!keyed) index.append(reinterpret_cast<const char*>(table_.data()), table_.size());
    // Offsets count from the start of the file, hence the 4 bytes of the length prefix: with a
    // 40-byte index the first entry lies at 44.
    std::uint64_t offset = 4 + indexLength;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        index += e.name;
        index += '\0';
        putLe32(index, static_cast<std::uint32_t>(offset));
        putLe32(index, static_cast<std::uint32_t>(offset >> 32));
        putLe32(index, e.unpackedSize);
        putLe32(index, static_cast<std::uint32_t>(e.stored.size()));
        putLe32(index, keyed ? roundUp8(static_cast<std::uint32_t>(e.stored.size())) : 0);
        putLe16(index, e.method);
        // Two zero bytes bring the record to PazFormat::kRecordSize. The fields written here must
        // add up to that constant, because indexLength was computed from it.
        putLe16(index, 0);
        offset += diskSize[i];
    }
    // The zero padding has to be in place before enciphering, which covers the index in whole
    // 8-byte blocks.
    index.resize(indexLength, '\0');
    if (indexCipher.hasKey() &&
        !indexCipher.encipher(reinterpret_cast<std::uint8_t*>(index.data()), index.size())) {
        fail(error, "the index could not be enciphered");
        return std::nullopt;
    }

    std::string out;
    // After the index loop `offset` has moved past the last entry, so it equals the size of the
    // finished file.
    out.reserve(offset);
    // The length prefix stays unenciphered, in front of the index it measures.
    putLe32(out, static_cast<std::uint32_t>(indexLength));
    out += index;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t start = out.size();
        out += entries_[i].stored;
        // Pads to exactly the size the offsets were computed from; any other length would shift
        // all later entries. Each entry is then enciphered in place by its own call.
        out.resize(start + diskSize[i], '\0');
        if (encipherData && !dataCipher.encipher(
                                reinterpret_cast<std::uint8_t*>(out.data() + start), diskSize[i])) {
            fail(error, "an entry could not be enciphered");
            return std::nullopt;
        }
    }
    return out;
}

bool PazWriter::writeTo(const std::filesystem::path& file, std::string* error) const {
    auto bytes = build(error);
    if (!bytes) return false;
    if (!writeFileAtomically(file, *bytes)) return fail(error, "cannot write " + file.string());
    return true;
}

} // namespace quilla
