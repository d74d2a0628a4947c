/*
 * Collects finished assets into one packer per archive and later writes the packers to disk.
 * Problems never stop the work: they are queued as text, and a single queued line makes the final
 * result false. The constructor must have made a packer before add() can fill it.
 */
#include "demo/DemoArchives.h"

namespace quilla::demo {

const std::vector<std::string>& DemoArchives::baseNames() {
    static const std::vector<std::string> names = {"scr", "bg",    "st", "sys",
                                                   "bgm", "voice", "se", "mov"};
    return names;
}

DemoArchives::DemoArchives(const KeyTable& keys) {
    std::uint32_t seed = 0x51554C4Cu; // fixed: the movie archive's table depends on it
    for (const std::string& base : baseNames()) {
        std::string error;
        // The seed advances even when a packer fails, so a base name's seed depends on its
        // position alone: "mov", at index 7, gets 0x51554C53. Reordering the names changes the
        // archives' bytes.
        std::optional<PazWriter> writer = PazWriter::forArchive(keys, base, seed++, &error);
        if (!writer) {
            errors_.push_back(base + ": " + error);
            continue;
        }
        writers_.emplace(base, std::move(*writer));
        names_[base];
    }
}

void DemoArchives::add(std::string_view base, std::string_view name, std::string bytes) {
    auto it = writers_.find(base);
    if (it == writers_.end()) {
        errors_.push_back(std::string(base) + "/" + std::string(name) + ": no such archive");
        return;
    }
    if (bytes.empty()) {
        errors_.push_back(std::string(base) + "/" + std::string(name) +
                          ": the asset could not be made");
        return;
    }
    std::string error;
    if (!it->second.add(name, bytes, PackMethod::Auto, &error)) {
        errors_.push_back(std::string(base) + "/" + std::string(name) + ": " + error);
        return;
    }
    // Recorded only after the packer accepted the entry, so names() never lists a rejected one.
    names_[std::string(base)].emplace_back(name);
}

bool DemoArchives::write(const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        errors_.push_back(directory.string() + ": " + ec.message());
        return false;
    }
    for (const auto& [base, writer] : writers_) {
        std::string error;
        if (!writer.writeTo(directory / pazPartFileName(base, 0), &error))
            errors_.push_back(base + ".paz: " + error);
    }
    // Earlier add() failures count too, so this can be false although every file was written.
    return ok();
}

const std::vector<std::string>& DemoArchives::names(std::string_view base) const {
    static const std::vector<std::string> none;
    auto it = names_.find(base);
    return it == names_.end() ? none : it->second;
}

} // namespace quilla::demo
