#include "app/SaveLocation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace quilla {

namespace fs = std::filesystem;

namespace {

// No write bit for anyone: the owner marked the folder read-only.
bool markedReadOnly(const fs::path& dir) {
    std::error_code ec;
    const fs::perms p = fs::status(dir, ec).permissions();
    if (ec || p == fs::perms::unknown) return false;
    return (p & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
           fs::perms::none;
}

// FNV-1a: the same path gives the same id on every machine and build.
std::uint32_t pathHash(const std::string& bytes) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

fs::path absoluteGameDirectory(const fs::path& gameDirectory) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(gameDirectory, ec), ec);
    if (ec) full = fs::absolute(gameDirectory, ec).lexically_normal();
    // "mygame/" names the folder "mygame", not "".
    if (!full.has_filename() && full.has_parent_path() && full != full.root_path())
        full = full.parent_path();
    return full;
}

} // namespace

bool probeSaveDirectory(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        if (markedReadOnly(dir)) return false;
        const fs::path probe = dir / "test.tst";
        bool ok;
        {
            std::ofstream out(probe, std::ios::binary | std::ios::trunc);
            out << "test";
            out.flush();
            ok = static_cast<bool>(out);
        }
        fs::remove(probe, ec);
        return ok;
    }
    if (fs::exists(dir, ec) || fs::is_symlink(dir, ec))
        return false; // a file, or a link to nowhere, stands in its place
    // A missing directory is made, unless the folder it would be made in is
    // marked read-only.
    for (fs::path up = dir.parent_path(); !up.empty(); up = up.parent_path()) {
        if (fs::exists(up, ec)) {
            if (markedReadOnly(up)) return false;
            break;
        }
        if (up == up.root_path()) break;
    }
    return fs::create_directories(dir, ec);
}

std::string gameId(const fs::path& gameDirectory) {
    const fs::path full = absoluteGameDirectory(gameDirectory);
    std::string name = full.filename().string();
    if (name.empty()) name = "game";
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", pathHash(full.string()));
    return name + "-" + hash;
}

fs::path userDataHome() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the desktop's base
    // directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return fs::path(xdg);
    fs::path home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    return home.empty() ? fs::path() : home / ".local" / "share";
}

fs::path dataHomeSaveDirectory(const fs::path& gameDirectory) {
    const fs::path base = userDataHome();
    if (base.empty()) return {};
    return base / "quilla" / gameId(gameDirectory) / "save";
}

fs::path chooseSaveDirectory(const fs::path& gameDirectory) {
    const fs::path beside = gameDirectory / "save";
    if (probeSaveDirectory(beside)) return beside;
    const fs::path home = dataHomeSaveDirectory(gameDirectory);
    if (!home.empty() && probeSaveDirectory(home)) return home;
    return beside;
}

} // namespace quilla
