/*
 * Reads entries out of numbered archive part files, with a folder of loose files taking precedence
 * over them. The keys and the mode have to be set before Open, because index parsing depends on
 * them; each accepted part merges its records into one shared directory. OpenEntry selects a
 * record there, deciphers the entry into memory when a data key is set, and uses Seek(0) to
 * prepare the counters and inflate state that Read then consumes. A loose file is held whole in
 * memory and bypasses that state. The selection lives in one set of fields, so opening an entry
 * replaces the one before.
 */
#include "media/archive/PazArchive.h"

#include "util/ShiftJis.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace quilla {

namespace {

constexpr std::size_t kInputBufferSize = 4096;
// Smallest possible index entry: an empty name's zero byte and the record.
constexpr std::size_t kMinEntrySize = 1 + PazFormat::kRecordSize;

// Assembles the value byte by byte, so the result does not depend on the host's byte order or on
// alignment: bytes 10 02 00 00 (hex) give 0x210, or 528.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Reads exactly `count` bytes at `offset` unless the file ends first; returns
// the number read.
std::size_t preadFully(int fd, std::uint8_t* out, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    // pread may deliver less than asked, so the loop goes on from `done`. A signal only causes a
    // retry, while end of file and real errors both end the loop; callers detect them by comparing
    // the returned count.
    while (done < count) {
        ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

std::string pazPartFileName(std::string_view base, int part) {
    std::string name(base);
    // One character holds the number, so `part` must stay within 0 to 9; OpenPart enforces this
    // through kMaxParts. Base "scr" with part 2 gives "scr2.paz".
    if (part > 0) name += static_cast<char>('0' + part);
    name += ".paz";
    return name;
}

// Owns the descriptor: resetting a slot in parts_, or leaving OpenPart early, closes the file.
struct PazArchive::PartFile {
    int fd = -1;
    std::uint64_t size = 0;
    ~PartFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The z_stream sits behind a pointer because the header only forward-declares its type. The input
// buffer is wiped on free since deciphered bytes pass through it.
PazArchive::PazArchive() : inflate_(std::make_unique<z_stream>()), inputBuffer_(Wipe::OnFree) {
    // Created with the reader; without it compressed entries cannot be read.
    (void)inputBuffer_.allocate(kInputBufferSize);
}

// inflateEnd has to run before inflate_ is destroyed, or zlib's internal state would leak.
PazArchive::~PazArchive() {
    Close();
    endInflate();
}

bool PazArchive::SetIndexKey(const CipherKey& key) {
    if (key.empty()) {
        indexCipher_ = Blowfish();
        indexKey_ = CipherKey();
        return true;
    }
    // The key is scheduled in a local cipher first, so a rejected key leaves the installed one
    // working. The key itself is kept as well, because Clone has to install it again.
    Blowfish cipher;
    if (!cipher.setKey(key)) return false;
    indexCipher_ = std::move(cipher);
    indexKey_ = key.copy();
    return true;
}

// Set this before Open: parseIndex looks at whether a data key is present to decide which size
// field it checks against the file.
bool PazArchive::SetDataKey(const CipherKey& key) {
    if (substitution_) return true;
    if (key.empty()) {
        dataCipher_ = Blowfish();
        dataKey_ = CipherKey();
        return true;
    }
    Blowfish cipher;
    if (!cipher.setKey(key)) return false;
    dataCipher_ = std::move(cipher);
    dataKey_ = key.copy();
    return true;
}

// The mode changes the index layout, as parseIndex expects the table right after the entry count.
// That is why it has to be chosen before a part is opened.
void PazArchive::EnableSubstitution() {
    substitution_ = true;
    dataCipher_ = Blowfish();
    dataKey_ = CipherKey();
}

bool PazArchive::HasPart(int part) const {
    return part >= 0 && part < PazFormat::kMaxParts && parts_[static_cast<std::size_t>(part)];
}

const std::array<std::uint8_t, PazFormat::kTableSize>* PazArchive::SubstitutionTable() const {
    return haveTable_ ? &table_ : nullptr;
}

// Parts are opened in ascending order because parseIndex lets a later part overwrite names already
// in the directory. Only the base part decides whether Open succeeds.
bool PazArchive::Open(const std::string& name) {
    Reset();
    baseName_ = name;
    if (!OpenPart(name, 0)) return false;
    // A missing or damaged further part does not end the scan: a gap in the
    // part numbers is allowed.
    for (int k = 1; k < PazFormat::kMaxParts; ++k)
        (void)OpenPart(name, k);
    return true;
}

bool PazArchive::OpenPart(const std::string& name, int part) {
    if (part < 0 || part >= PazFormat::kMaxParts) return false;
    auto& slot = parts_[static_cast<std::size_t>(part)];
    slot.reset();

    std::string path = pazPartFileName(name, part);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The descriptor gets its owner before fstat is called, so the return for a failed fstat or a
    // non-regular file closes it too.
    auto file = std::make_unique<PartFile>();
    file->fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file->size = static_cast<std::uint64_t>(st.st_size);
    slot = std::move(file);
    currentPart_ = part;

    // A damaged base part closes the whole reader (and so fails Open); a
    // damaged further part is dropped alone and leaves the directory that
    // the lower parts built untouched.
    auto damaged = [&] {
        if (part == 0)
            Close();
        else
            parts_[static_cast<std::size_t>(part)].reset();
        return false;
    };

    PartFile& pf = *parts_[static_cast<std::size_t>(part)];
    std::uint8_t lengthField[4];
    if (preadFully(pf.fd, lengthField, 4, 0) != 4) return damaged();
    // The four length bytes were just read, so an unchanged file has at least 4 bytes and the
    // subtraction cannot wrap. A file of 100 bytes admits an index of at most 96.
    std::uint32_t indexLength = le32(lengthField);
    // The length must fit in the file before anything is allocated for it.
    if (indexLength > pf.size - 4) return damaged();
    // Blowfish works on whole blocks of 8 bytes, so an enciphered index of, say, 20 bytes cannot
    // be valid.
    if (indexCipher_.hasKey() && indexLength % Blowfish::kBlockSize != 0) return damaged();
    MemoryBlock index(Wipe::OnFree);
    if (!index.allocate(indexLength)) return damaged();
    if (preadFully(pf.fd, index.data(), indexLength, 4) != indexLength) return damaged();
    if (indexCipher_.hasKey() && !indexCipher_.decipher(index.data(), indexLength))
        return damaged();
    if (!parseIndex(index.data(), indexLength, part, pf.size)) return damaged();
    open_ = true;
    return true;
}

// Parses a deciphered index: a 4-byte count, the 256-byte table in substitution mode, then for
// each entry a zero-terminated name and a 24-byte record. Records collect in a local list and
// reach directory_ only once all have passed, so a rejected part changes nothing there.
bool PazArchive::parseIndex(const std::uint8_t* index, std::size_t length, int part,
                            std::uint64_t fileSize) {
    std::size_t pos = 0;
    if (length < 4) return false;
    // Taken as signed, so a count of zero or less yields an accepted part without entries.
    auto count = static_cast<std::int32_t>(le32(index));
    pos = 4;

    std::array<std::uint8_t, PazFormat::kTableSize> table{};
    if (substitution_) {
        if (length - pos < PazFormat::kTableSize) return false;
        std::memcpy(table.data(), index + pos, PazFormat::kTableSize);
        pos += PazFormat::kTableSize;
    }

    const bool keyedData = !substitution_ && dataCipher_.hasKey();
    std::vector<std::pair<std::string, PazEntryRecord>> entries;
    // An entry takes at least 25 bytes, so 100 remaining bytes allow a count of at most 4.
    if (count > 0) {
        // A count the index cannot hold is damage, found before reserving.
        if (static_cast<std::size_t>(count) > (length - pos) / kMinEntrySize) return false;
        entries.reserve(static_cast<std::size_t>(count));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // The search is bounded by the end of the index, so a name without a terminator is refused
        // instead of being read past the buffer.
        const void* zero = std::memchr(index + pos, 0, length - pos);
        if (!zero) return false;
        std::size_t nameEnd = static_cast<const std::uint8_t*>(zero) - index;
        std::string_view raw(reinterpret_cast<const char*>(index + pos), nameEnd - pos);
        pos = nameEnd + 1;
        if (length - pos < PazFormat::kRecordSize) return false;
        const std::uint8_t* r = index + pos;
        pos += PazFormat::kRecordSize;

        PazEntryRecord rec;
        rec.part = part;
        rec.offset =
            static_cast<std::uint64_t>(le32(r)) | (static_cast<std::uint64_t>(le32(r + 4)) << 32);
        rec.unpackedSize = le32(r + 8);
        rec.storedSize = le32(r + 12);
        rec.encipheredSize = le32(r + 16);
        rec.method = le16(r + 20);

        // The bytes the reader will fetch from the file for this entry.
        std::uint64_t extent = 0;
        // Which size counts depends on the method: stored data occupies its unpacked size, zlib
        // data its stored size. With a data key the enciphered size is what gets read, and it must
        // cover those bytes in whole blocks: 13 plain bytes pass with 16 enciphered ones but not
        // with 8.
        std::uint64_t plainBytes = rec.method == kMethodStored ? rec.unpackedSize
                                   : rec.method == kMethodZlib ? rec.storedSize
                                                               : 0;
        if (keyedData) {
            if (rec.encipheredSize % Blowfish::kBlockSize != 0 || rec.encipheredSize < plainBytes)
                return false;
            extent = rec.encipheredSize;
        } else {
            extent = plainBytes;
        }
        // Subtracting instead of adding avoids wrap-around, since the 64-bit offset comes straight
        // from the index. In a file of 1000 bytes, offset 900 allows an extent of 100 but not 101.
        if (rec.offset > fileSize || extent > fileSize - rec.offset) return false;
        // Loaders allocate the unpacked size up front, so it must be one the
        // file can account for: a zlib stream expands by a bounded ratio, and
        // an entry of a method no reader knows can claim no more than the file.
        if (rec.method == kMethodZlib &&
            rec.unpackedSize >
                static_cast<std::uint64_t>(rec.storedSize) * PazFormat::kMaxInflateRatio)
            return false;
        // An entry of an unknown method stays listed in the directory, but Read delivers 0 bytes
        // for it.
        if (rec.method != kMethodZlib && rec.method != kMethodStored &&
            (rec.unpackedSize > fileSize || rec.storedSize > fileSize - rec.offset))
            return false;
        // OpenEntry folds its argument with the same function; the two must agree or lookups would
        // miss.
        entries.emplace_back(sjis::lowerName(raw), rec);
    }

    // A name repeated inside a further part ends up with its last record, because each assignment
    // overwrites the one before.
    for (auto& [name, rec] : entries) {
        if (part == 0)
            directory_.emplace(std::move(name), rec); // the first occurrence stays
        else
            directory_[std::move(name)] = rec; // a higher part replaces the name
    }
    if (substitution_ && !haveTable_) {
        // Only the first table loaded (the base part's) governs the archive:
        // for each value v, the positions p holding v, from 255 down.
        std::vector<std::uint8_t> inverse;
        // Each position is listed exactly once, so the list always ends with 256 items. For a
        // table without repeated values, item v is the position holding v: table[5] == 0 makes
        // inverse_[0] == 5.
        inverse.reserve(PazFormat::kTableSize);
        for (int v = 0; v < 256; ++v)
            for (int p = 255; p >= 0; --p)
                if (table[static_cast<std::size_t>(p)] == v)
                    inverse.push_back(static_cast<std::uint8_t>(p));
        inverse_ = std::move(inverse);
        table_ = table;
        haveTable_ = true;
    }
    return true;
}

// Keys, mode and loose directory survive, so the reader can be opened again without setting them
// anew.
bool PazArchive::Close() {
    CloseEntry();
    for (auto& p : parts_)
        p.reset();
    directory_.clear();
    baseName_.clear();
    open_ = false;
    return true;
}

bool PazArchive::Reset() {
    Close();
    return true;
}

// Tries the name as given, then in lower case. The set of refused characters is built with an
// explicit length of 2 so that the zero byte belongs to it; a zero inside a name would otherwise
// cut the path short when it is passed on as a C string.
std::optional<std::filesystem::path> PazArchive::looseFile(std::string_view name) const {
    if (looseDir_.empty()) return std::nullopt;
    // Only a plain file name directly in the folder, so that a name from a
    // script never reaches outside it ('/' is never the second byte of a
    // Shift-JIS character; a backslash is no separator here).
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    // With an error_code, a path that cannot be examined answers false instead of throwing.
    std::error_code ec;
    std::filesystem::path file = looseDir_ / std::string(name);
    if (std::filesystem::is_regular_file(file, ec)) return file;
    // Archive names are compared without case; the author's file may be
    // spelt in lower case.
    file = looseDir_ / sjis::lowerName(name);
    if (std::filesystem::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

bool PazArchive::openLooseEntry(std::string_view name) {
    const std::optional<std::filesystem::path> found = looseFile(name);
    if (!found) return false;
    const std::filesystem::path& file = *found;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Size() reports 32 bits, so a file of 4 GiB or more is refused here, and OpenEntry then looks
    // in the archive.
    if (ec || size > UINT32_MAX) return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size()) return false;
    // The old selection is dropped only after the whole file has been read, so a failed attempt
    // leaves it intact.
    CloseEntry();
    loose_ = std::move(bytes);
    loosePosition_ = 0;
    entryName_ = sjis::lowerName(name);
    return true;
}

// A loose file can be opened even while no archive is open. A name found in neither place leaves
// the current selection as it was; once a record is found, the old selection is gone even if
// opening then fails.
bool PazArchive::OpenEntry(std::string_view name) {
    if (openLooseEntry(name)) return true;
    auto it = directory_.find(sjis::lowerName(name));
    if (it == directory_.end()) return false;
    CloseEntry();
    const PazEntryRecord& rec = it->second;
    const PartFile* pf =
        HasPart(rec.part) ? parts_[static_cast<std::size_t>(rec.part)].get() : nullptr;
    if (!pf) return false;
    // Seek reads selected_ and hasSelection_, so both must be set before the calls below.
    selected_ = rec;
    entryName_ = it->first;
    hasSelection_ = true;
    currentPart_ = rec.part;
    inflate_->avail_in = 0;
    inflate_->avail_out = 0;

    auto fail = [&] {
        CloseEntry();
        return false;
    };
    if (!substitution_ && dataCipher_.hasKey()) {
        // The record was checked against its part when the index was read.
        if (rec.encipheredSize % Blowfish::kBlockSize != 0 || rec.offset > pf->size ||
            rec.encipheredSize > pf->size - rec.offset)
            return fail();
        if (!deciphered_.allocate(rec.encipheredSize)) return fail();
        if (!Seek(0)) return fail();
        if (preadFully(pf->fd, deciphered_.data(), rec.encipheredSize, rec.offset) !=
            rec.encipheredSize)
            return fail();
        if (!dataCipher_.decipher(deciphered_.data(), rec.encipheredSize)) return fail();
        // Must be set before the next Seek(0), which sets up readOffset_ and remaining_ only when
        // this flag is on.
        haveDeciphered_ = true;
    }
    if (!Seek(0)) return fail();
    return true;
}

// The flag pairs each successful inflateInit with one inflateEnd, so repeated calls do no harm.
// Clearing avail_in drops buffered input that belongs to the old stream.
void PazArchive::endInflate() {
    if (inflateLive_) {
        inflateEnd(inflate_.get());
        inflateLive_ = false;
    }
    inflate_->avail_in = 0;
}

// The old state is released before the struct is overwritten, since its pointer would be lost. The
// zeroed struct also selects zlib's default allocators, which inflateInit requires to be set.
bool PazArchive::restartInflate() {
    endInflate();
    *inflate_ = z_stream{};
    inflateLive_ = inflateInit(inflate_.get()) == Z_OK;
    return inflateLive_;
}

// Position 0 works for any method and restarts inflation. Other positions need a stored entry,
// because a zlib stream can only be decoded from its start. The end itself is allowed: with 1000
// bytes, 1000 is accepted and 1001 refused.
bool PazArchive::Seek(std::uint64_t position) {
    if (loose_) {
        if (position > loose_->size()) return false;
        loosePosition_ = static_cast<std::size_t>(position);
        return true;
    }
    if (!open_ || !hasSelection_ || !HasPart(selected_.part)) return false;
    if (position == 0) {
        if (!restartInflate()) return false;
        filePosition_ = 0;
        if (haveDeciphered_) {
            readOffset_ = 0;
            // Counts the useful bytes, not the padded block length: a zlib entry with 13 stored
            // and 16 enciphered bytes leaves 13, so padding never reaches inflate.
            remaining_ =
                selected_.method == kMethodZlib ? selected_.storedSize : selected_.unpackedSize;
        }
        return true;
    }
    if (selected_.method != kMethodStored || position > selected_.unpackedSize) return false;
    if (haveDeciphered_) {
        // A deciphered stored entry is in memory; moving there is a pointer move.
        readOffset_ = static_cast<std::size_t>(position);
        remaining_ = selected_.unpackedSize - static_cast<std::size_t>(position);
        return true;
    }
    // Relative to the start of the entry; readFile adds the entry's offset in the part.
    filePosition_ = position;
    return true;
}

void PazArchive::CloseEntry() {
    loose_.reset();
    loosePosition_ = 0;
    endInflate();
    deciphered_.free();
    haveDeciphered_ = false;
    readOffset_ = 0;
    remaining_ = 0;
    filePosition_ = 0;
    hasSelection_ = false;
    // Size() now reports 0, and the name cleared next is what MemoryEntry::Load takes as "nothing
    // selected".
    selected_ = PazEntryRecord{};
    entryName_.clear();
}

// Does not limit `count` to the entry, so callers must do that first. With offset 4096 and
// filePosition_ 100 the read starts at byte 4196 of the part.
std::size_t PazArchive::readFile(std::uint8_t* out, std::size_t count) {
    const PartFile& pf = *parts_[static_cast<std::size_t>(selected_.part)];
    std::size_t n = preadFully(pf.fd, out, count, selected_.offset + filePosition_);
    filePosition_ += n;
    return n;
}

// Loose entries come before the open_ test because they need no archive. Without one, -1 means the
// archive is closed, while 0 covers no selection, a null buffer and an unknown method.
std::int64_t PazArchive::Read(void* buffer, std::size_t count) {
    if (loose_) {
        if (!buffer) return 0;
        const std::size_t n = std::min(count, loose_->size() - loosePosition_);
        std::memcpy(buffer, loose_->data() + loosePosition_, n);
        loosePosition_ += n;
        return static_cast<std::int64_t>(n);
    }
    if (!open_) return -1;
    if (!hasSelection_ || !buffer || !HasPart(selected_.part)) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (selected_.method == kMethodZlib) return readInflate(out, count);
    if (selected_.method != kMethodStored) return 0;
    if (haveDeciphered_) {
        // All or nothing: a request for more than remains copies nothing.
        if (remaining_ < count) return 0;
        std::memcpy(out, deciphered_.data() + readOffset_, count);
        readOffset_ += count;
        remaining_ -= count;
        return static_cast<std::int64_t>(count);
    }
    return readStoredFromFile(out, count);
}

std::int64_t PazArchive::readStoredFromFile(std::uint8_t* out, std::size_t count) {
    // File-backed reads stop at the entry's end instead of running into the
    // bytes of whatever follows it in the part.
    std::uint64_t left =
        selected_.unpackedSize > filePosition_ ? selected_.unpackedSize - filePosition_ : 0;
    std::size_t n = readFile(out, static_cast<std::size_t>(std::min<std::uint64_t>(count, left)));
    // The mapping depends only on a byte's value, not on its position, which is why reading can
    // resume anywhere after a Seek.
    if (substitution_ && inverse_.size() >= PazFormat::kTableSize) {
        const std::uint8_t* s = inverse_.data();
        for (std::size_t i = 0; i < n; ++i)
            out[i] = s[out[i]];
    }
    return static_cast<std::int64_t>(n);
}

// Inflates until `count` bytes are produced or the stream ends, which gives a short count. Input
// that runs out earlier, or damaged data, makes the call return 0 even if part of `out` was
// already filled.
std::int64_t PazArchive::readInflate(std::uint8_t* out, std::size_t count) {
    if (!inflateLive_ || inputBuffer_.empty()) return 0;
    z_stream& zs = *inflate_;
    std::size_t room = count;
    while (room > 0) {
        // Refill only when all input is used up: next_in points into inputBuffer_, and unread
        // bytes there carry over to the next call.
        if (zs.avail_in == 0) {
            std::size_t n;
            if (haveDeciphered_) {
                n = std::min(kInputBufferSize, remaining_);
                std::memcpy(inputBuffer_.data(), deciphered_.data() + readOffset_, n);
                readOffset_ += n;
                remaining_ -= n;
            } else {
                std::uint64_t left =
                    selected_.storedSize > filePosition_ ? selected_.storedSize - filePosition_ : 0;
                n = readFile(inputBuffer_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(
                                                      kInputBufferSize, left)));
                if (n == 0) return 0;
            }
            zs.next_in = inputBuffer_.data();
            zs.avail_in = static_cast<uInt>(n);
        }
        // zlib counts in uInt, so a larger request is split over several turns.
        uInt chunk = static_cast<uInt>(std::min<std::size_t>(room, UINT_MAX));
        zs.next_out = out;
        zs.avail_out = chunk;
        int ret = inflate(&zs, Z_NO_FLUSH);
        // A chunk of 1000 with avail_out at 300 afterwards means 700 bytes were produced.
        std::size_t produced = chunk - zs.avail_out;
        out += produced;
        room -= produced;
        if (ret == Z_STREAM_END) break;
        if (ret != Z_OK) {
            // The entry must be selected again (OpenEntry or Seek(0)).
            endInflate();
            return 0;
        }
    }
    return static_cast<std::int64_t>(count - room);
}

// The copy opens the part files again, so it has its own descriptors, inflate state and selection,
// and starts with no entry selected. The mode is set first, since it decides whether the data key
// is used and how Open parses the index.
std::unique_ptr<ResourceSource> PazArchive::Clone() const {
    auto copy = std::make_unique<PazArchive>();
    if (substitution_) copy->EnableSubstitution();
    if (!copy->SetIndexKey(indexKey_) || !copy->SetDataKey(dataKey_)) return nullptr;
    if (!copy->Open(baseName_)) return nullptr;
    copy->SetLooseDirectory(looseDir_);
    return copy;
}

} // namespace quilla
