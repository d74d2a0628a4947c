#pragma once

#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

namespace quilla {

// Pictures decoded from one set of archive slots, kept by entry: programs
// played one after another over the same archives (the fuzzers play a fresh
// program for every input) find each picture decoded by the first. The
// loader keeps only archive entries here, never loose files, which may
// change on disk.
class DecodedPictureStore {
  public:
    // Copies the kept picture of entry `name` of slot `slot`, decoded with
    // `alpha`, into `into`. False when none is kept (`into` is unchanged).
    bool find(int slot, std::string_view name, AlphaMode alpha, Surface& into) const;
    // Keeps a copy of `picture` as that entry's.
    void keep(int slot, std::string_view name, AlphaMode alpha, const Surface& picture);

  private:
    using Key = std::tuple<int, std::string, AlphaMode>;
    // Programs may load pictures on more than one thread.
    mutable std::mutex lock_;
    std::map<Key, Surface, std::less<>> pictures_;
};

} // namespace quilla
