#pragma once

#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quilla::demo {

// The eight archives of the demo game, one packer each. Every asset module
// adds its entries here; write() then puts the eight base files into the game
// directory. The seeds are fixed so that two builds give the same bytes.
class DemoArchives {
  public:
    // The archive base names, in slot order (slots 1/2 and 7/8 share files).
    static const std::vector<std::string>& baseNames();

    explicit DemoArchives(const KeyTable& keys);

    // Adds an entry to the archive `base` ("scr", "bg", ...). A failure is
    // remembered and reported by ok() / errors().
    void add(std::string_view base, std::string_view name, std::string bytes);

    [[nodiscard]] bool write(const std::filesystem::path& directory);
    bool ok() const { return errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    // The names added to one archive, in order.
    const std::vector<std::string>& names(std::string_view base) const;

  private:
    std::map<std::string, PazWriter, std::less<>> writers_;
    std::map<std::string, std::vector<std::string>, std::less<>> names_;
    std::vector<std::string> errors_;
};

} // namespace quilla::demo
