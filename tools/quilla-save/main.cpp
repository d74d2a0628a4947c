// quilla-save: shows the player's data files as text and builds them from
// text, so that authors can inspect them and unlock routes while testing.
//
//   quilla-save cat FILE     prints the file as UTF-8 text
//   quilla-save write FILE   builds the file from that same text on stdin
//
// The kind of file comes from its name: "system.dat" (name<TAB>value lines),
// "cgv.dat" (one picture name a line), NAME.tbr (the message numbers marked
// read, one a line) and "sysparams.txt" (key<TAB>value lines; shown only).
// Exit codes: 0 success, 1 bad input (the message names the file and what is
// wrong), 2 usage.

#include "core/SystemParams.h"
#include "script/CompressedFile.h"
#include "script/ReadFlagsFile.h"
#include "script/SeenPictureRegistry.h"
#include "script/SystemDataFile.h"
#include "script/VariableStore.h"
#include "util/AtomicFile.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quilla;
namespace fs = std::filesystem;

constexpr int kOk = 0;
// Also returned when an output file cannot be written, not just for unreadable or malformed input.
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

// Picked from the file name alone by kindOf. The two switches in main handle each value, so a new
// kind needs a case in both.
enum class Kind { SystemDat, Cgv, ReadFlags, Settings };

// Returns the exit code so that a caller can print the help and leave in one statement; bad works
// the same way.
int usage() {
    std::fputs("usage: quilla-save cat FILE\n"
               "       quilla-save write FILE < TEXT\n"
               "FILE is system.dat, cgv.dat, NAME.tbr or sysparams.txt (cat only).\n",
               stderr);
    return kUsage;
}

int bad(const fs::path& file, std::string_view what) {
    // The precision in %.*s is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "quilla-save: %s: %.*s\n", file.c_str(), static_cast<int>(what.size()),
                 what.data());
    return kBadInput;
}

std::string lowerAscii(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF, which bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Letter case is ignored, so "SYSTEM.DAT" is recognised too. On false, kind is left untouched, and
// main leaves it uninitialised, so it may be read only after true. A file called just ".tbr" has
// no name before the ending and is refused by the length test.
bool kindOf(const fs::path& file, Kind& kind) {
    const std::string name = lowerAscii(file.filename().string());
    if (name == "system.dat")
        kind = Kind::SystemDat;
    else if (name == "cgv.dat")
        kind = Kind::Cgv;
    else if (name == "sysparams.txt")
        kind = Kind::Settings;
    else if (name.size() > 4 && name.ends_with(".tbr"))
        kind = Kind::ReadFlags;
    else
        return false;
    return true;
}

// Writes by length, so a zero byte inside the text does not cut it short.
void print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void printLine(std::string_view sjisText) {
    print(sjis::toUtf8(sjisText));
    print("\n");
}

void printPair(std::string_view key, std::string_view value) {
    print(sjis::toUtf8(key));
    print("\t");
    print(sjis::toUtf8(value));
    print("\n");
}

// --- cat ---

int catSystemDat(const fs::path& file) {
    std::string bytes;
    if (!readWholeFile(file, bytes)) return bad(file, "cannot be read");
    std::string why;
    const auto text = SystemDataFile::unpack(bytes, SystemDataFile::defaultKey(), &why);
    if (!text) return bad(file, why);
    // Read exactly as the program reads it, so what is shown is what it sees.
    VariableStore store(VariableScope::System);
    SystemDataFile::parseText(
        *text, [&store](std::string_view name, std::string_view value) { store.Set(name, value); });
    // Printed from the store and not from the unpacked text, so the order of the lines is that of
    // the store's entries.
    for (const auto& [name, value] : store.entries())
        printPair(name, value);
    return kOk;
}

int catCgv(const fs::path& file) {
    // Checked apart from Load, whose false is reported below as damage; a missing file would
    // otherwise get the wrong message.
    if (!fs::exists(file)) return bad(file, "cannot be read");
    SeenPictureRegistry registry;
    registry.SetPath(file);
    const bool complete = registry.Load();
    // The names are printed before the result is judged, so a damaged file still yields what could
    // be read from it, together with exit code 1.
    for (const auto& name : registry.names())
        printLine(name);
    return complete ? kOk
                    : bad(file, "the compressed data is damaged (names up to the damage shown)");
}

int catReadFlags(const fs::path& file) {
    if (!fs::exists(file)) return bad(file, "cannot be read");
    ReadFlagsFile::Bytes flags;
    // Unlike a damaged cgv.dat, a file that fails here prints no numbers at all.
    if (!ReadFlagsFile::load(file, flags))
        return bad(file, "not a read-flags file (damaged, or not exactly 8192 bytes of flags)");
    for (const int n : ReadFlagsFile::readNumbers(flags))
        print(std::to_string(n) + "\n");
    return kOk;
}

int catSettings(const fs::path& file) {
    std::string bytes;
    if (!readWholeFile(file, bytes)) return bad(file, "cannot be read");
    // A map keeps its keys sorted, so the settings come out in key order, which need not be that
    // of the file.
    std::map<std::string, std::string> store;
    SystemParams::parse(bytes, store);
    for (const auto& [key, value] : store)
        printPair(key, value);
    return kOk;
}

// --- write ---

std::string readStandardInput() {
    std::string text;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0)
        text.append(buf, n);
    return text;
}

// The lines of the input, without line ends (LF or CR LF); a last line
// without a line feed counts too.
std::vector<std::string> inputLines() {
    const std::string text = readStandardInput();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\r\n\nb" gives "a", "" and "b". Empty lines are kept so that an index here still matches
    // the line of the input. A final line feed adds no empty line, because start then equals the
    // size and the loop ends.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string atLine(std::size_t index, std::string_view what) {
    return "line " + std::to_string(index + 1) + " of the input: " + std::string(what);
}

// The file is touched only at the end: a bad line returns before SetPath and Save, so an existing
// file keeps its contents.
int writeSystemDat(const fs::path& file) {
    const auto lines = inputLines();
    VariableStore store(VariableScope::System);
    store.Clear(); // an empty input writes an empty store
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const auto tab = lines[i].find('\t');
        // Position 0 would mean an empty name. An empty value is accepted: for "flag" and a tab,
        // substr starts at the very end of the line and yields "".
        if (tab == std::string::npos || tab == 0)
            return bad(file, atLine(i, "expected NAME<TAB>VALUE"));
        const std::string name = sjis::fromUtf8(std::string_view(lines[i]).substr(0, tab));
        const std::string value = sjis::fromUtf8(std::string_view(lines[i]).substr(tab + 1));
        // The first tab ended the name, so a second one in the line shows up here.
        if (value.find('\t') != std::string::npos)
            return bad(file, atLine(i, "a value cannot hold a tab"));
        store.Set(name, value);
    }
    store.SetPath(file);
    if (!store.Save()) return bad(file, "cannot be written");
    return kOk;
}

int writeCgv(const fs::path& file) {
    SeenPictureRegistry registry;
    for (const auto& line : inputLines())
        registry.Add(sjis::fromUtf8(line));
    // Written even when empty: the tool makes exactly the file it is given.
    if (!CompressedFile::write(file, SeenPictureRegistry::encodeText(registry.names())))
        return bad(file, "cannot be written");
    return kOk;
}

int writeReadFlags(const fs::path& file) {
    const auto lines = inputLines();
    // The braces set all flags to zero, so the result holds just the numbers listed in the input
    // and nothing from an existing file.
    ReadFlagsFile::Bytes flags{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        // At most five digits keep stoi within int, so it cannot throw. "70000" passes this test
        // and fails the range test below; "-1" and "000001" fail already here, the first for its
        // sign and the second for its length.
        const bool digits = line.size() <= 5 && std::all_of(line.begin(), line.end(), [](char c) {
                                return c >= '0' && c <= '9';
                            });
        const int n = digits ? std::stoi(line) : -1;
        if (n < 0 || n >= ReadFlagsFile::kCount)
            return bad(file, atLine(i, "expected a message number from 0 to 65535"));
        ReadFlagsFile::setRead(flags, n);
    }
    if (!ReadFlagsFile::save(file, flags)) return bad(file, "cannot be written");
    return kOk;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string_view verb = argv[1];
    const fs::path file = argv[2];
    Kind kind;
    // The name is checked before the verb, so an unknown kind of file is reported as such even
    // when the verb is wrong too.
    if (!kindOf(file, kind)) {
        std::fprintf(stderr, "quilla-save: %s: cannot tell the kind of file from its name\n",
                     file.c_str());
        return usage();
    }
    if (verb == "cat") {
        switch (kind) {
        case Kind::SystemDat:
            return catSystemDat(file);
        case Kind::Cgv:
            return catCgv(file);
        case Kind::ReadFlags:
            return catReadFlags(file);
        case Kind::Settings:
            return catSettings(file);
        }
    } else if (verb == "write") {
        switch (kind) {
        case Kind::SystemDat:
            return writeSystemDat(file);
        case Kind::Cgv:
            return writeCgv(file);
        case Kind::ReadFlags:
            return writeReadFlags(file);
        case Kind::Settings:
            // Refused as a usage error, since the file can be read and changed without this tool.
            std::fputs("quilla-save: sysparams.txt is plain text; edit it directly\n", stderr);
            return kUsage;
        }
    }
    // Reached with a verb that is neither cat nor write.
    return usage();
}
