#pragma once

#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"
#include "stage/PictureSource.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quilla {

// Decoded pictures shared between a cache and the compositions that show
// them. Holders never change a shared picture: whoever needs a changed one
// works on a copy.
using SharedPicture = std::shared_ptr<const Surface>;

// A small most-recently-used store of decoded pictures, keyed by name only
// (the first load of a name decides whether its alpha was kept). Slot 0 is
// the most recently used; a load takes the first empty slot, or evicts the
// picture in the last slot. An evicted picture lives on while a composition
// still holds it.
class PictureCache {
  public:
    // The most slots a cache may have: the counts come from the settings
    // file, and more pictures than this are never on one stage.
    static constexpr int kMaxCapacity = 64;

    explicit PictureCache(int capacity = 0) { create(capacity); }

    // Empties the cache and gives it `capacity` slots, at most kMaxCapacity.
    // None (a count below 1) means no cache: every picture is decoded
    // directly and kept only by whoever asked for it.
    void create(int capacity);
    void setArchive(PictureSource* source, PictureKind kind) {
        source_ = source;
        kind_ = kind;
    }

    int capacity() const { return static_cast<int>(slots_.size()); }
    // The slot holding a picture of that name, or -1.
    int find(std::string_view name) const;
    // Moves slot `index` (1 to capacity - 1) to the front.
    void touch(int index);
    // touch(index) and the front picture; none outside the slots.
    SharedPicture get(int index);
    // The picture of that name, made most recent, without loading.
    SharedPicture lookup(std::string_view name) { return get(find(name)); }
    // The picture of that name, decoded into a slot on a miss; none without
    // an archive or when it cannot be loaded.
    SharedPicture getOrLoad(std::string_view name, AlphaMode alpha);
    // Forgets every picture.
    void clear();

    // The picture in a slot without touching it (tests, traces).
    const Surface* peek(int index) const;

  private:
    std::vector<SharedPicture> slots_;
    PictureSource* source_ = nullptr;
    PictureKind kind_ = PictureKind::Background;
};

} // namespace quilla
