#include "media/picture/PictureLoader.h"

#include "media/archive/ArchiveSlots.h"
#include "media/archive/ContentKeystream.h"
#include "media/archive/KeyTable.h"
#include "media/picture/DecodedPictureStore.h"

#include <cstdio>
#include <memory>

namespace quilla {

namespace {

std::int64_t readThroughKeystream(void* context, void* buffer, std::size_t count) {
    return static_cast<KeystreamReader*>(context)->Read(buffer, count);
}

std::int64_t readFile(void* context, void* buffer, std::size_t count) {
    return std::int64_t(std::fread(buffer, 1, count, static_cast<std::FILE*>(context)));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

namespace {
std::optional<std::string> picturePhrase(const KeyTable* keys) {
    if (!keys) return std::nullopt;
    if (auto phrase = keys->phrase(ContentKind::Picture)) return std::string(*phrase);
    return std::nullopt;
}
} // namespace

PictureLoader::PictureLoader(ArchiveSlots* slots, const KeyTable* keys, DecodedPictureStore* cache)
    : PictureLoader(slots, picturePhrase(keys), cache) {}

PictureLoader::PictureLoader(ArchiveSlots* slots, std::optional<std::string> phrase,
                             DecodedPictureStore* cache)
    : slots_(slots), phrase_(std::move(phrase)), cache_(cache) {}

void PictureLoader::MakeBlank(Surface& surface) {
    // Create keeps the old pixels of a same-sized surface; a new block is
    // zero already, and its pages are not touched until something draws.
    surface.Free();
    (void)surface.Create(kBlankWidth, kBlankHeight, 32);
}

bool PictureLoader::LoadFromSlot(Surface& surface, int slot, std::string_view name,
                                 AlphaMode alpha) {
    bool ok = false;
    if (slots_ && slot >= 0 && slot < kArchiveSlotCount) {
        PazArchive& archive = slots_->slot(slot);
        // An author's loose file goes before the archive and may change on
        // disk: it is never taken from the cache nor kept there.
        const bool cached = cache_ && !archive.HasLooseEntry(name);
        if (cached && cache_->find(slot, name, alpha, surface)) {
            ok = true;
        } else if (archive.OpenEntry(name)) {
            ok = LoadFromSource(surface, archive, alpha);
            archive.CloseEntry();
            if (ok && cached) cache_->keep(slot, name, alpha, surface);
        } else {
            MakeBlank(surface);
        }
    } else {
        MakeBlank(surface);
    }
    surface.setSlot(slot);
    surface.setName(ok ? std::string(name) : std::string());
    return ok;
}

bool PictureLoader::LoadFromSource(Surface& surface, ResourceSource& source, AlphaMode alpha) {
    std::optional<std::string_view> phrase;
    if (phrase_) phrase = *phrase_;
    // The keystream covers every byte read, the signature included; its key
    // and state are wiped when the reader goes away at the end of the decode.
    KeystreamReader reader(source, phrase);
    return DecodePng(surface, readThroughKeystream, &reader, alpha);
}

bool PictureLoader::LoadFromSource(Surface& surface, ResourceSource& source, std::string_view name,
                                   AlphaMode alpha) {
    if (!source.OpenEntry(name)) return false;
    return LoadFromSource(surface, source, alpha);
}

bool PictureLoader::LoadFromFile(Surface& surface, const std::filesystem::path& path,
                                 AlphaMode alpha) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    bool ok = false;
    if (file)
        ok = DecodePng(surface, readFile, file.get(), alpha);
    else
        MakeBlank(surface);
    // Decoding re-creates the surface, which clears its name; the path is
    // set afterwards so that it stays.
    surface.setName(path.string());
    return ok;
}

} // namespace quilla
