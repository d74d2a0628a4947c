/*
 * Serves stage pictures and other files out of the archive slots, with the picture kind choosing
 * the slot. Pictures go through the loader, which decodes into the caller's surface; other files
 * are copied raw from the open entry into a byte buffer. Both paths share the slot table and
 * slotOf.
 */
#include "stage/ArchivePictureSource.h"

#include "media/archive/ArchiveSlots.h"

namespace quilla {

ArchivePictureSource::ArchivePictureSource(ArchiveSlots* slots,
                                           std::optional<std::string> picturePhrase,
                                           DecodedPictureStore* cache)
    : slots_(slots), loader_(slots, std::move(picturePhrase), cache) {}

int ArchivePictureSource::slotOf(PictureKind kind) {
    switch (kind) {
    case PictureKind::Background:
        return static_cast<int>(ArchiveSlot::Backgrounds);
    case PictureKind::Standing:
        return static_cast<int>(ArchiveSlot::Standing);
    case PictureKind::System:
        return static_cast<int>(ArchiveSlot::System);
    }
    // A value outside the named kinds falls back to the system slot.
    return static_cast<int>(ArchiveSlot::System);
}

bool ArchivePictureSource::loadPicture(PictureKind kind, std::string_view name, AlphaMode alpha,
                                       Surface& out) {
    return loader_.LoadFromSlot(out, slotOf(kind), name, alpha);
}

FileBytes ArchivePictureSource::readFile(PictureKind kind, std::string_view name,
                                         std::size_t limit) {
    FileBytes result;
    if (!slots_) return result;
    PazArchive& archive = slots_->slot(slotOf(kind));
    if (!archive.OpenEntry(name)) return result;
    // The entry is open from here on. Failed stands unless the whole entry arrives, so an entry
    // over the limit or cut short gives no bytes.
    result.status = FileBytes::Status::Failed;
    const std::size_t size = archive.Size();
    if (size <= limit) {
        result.bytes.resize(size);
        std::size_t got = 0;
        // One read may deliver less than was asked for.
        while (got < size) {
            const std::int64_t n = archive.Read(result.bytes.data() + got, size - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == size)
            result.status = FileBytes::Status::Read;
        else
            result.bytes.clear();
    }
    archive.CloseEntry();
    return result;
}

} // namespace quilla
