// quilla-paz: builds, lists, reads and checks the game's .paz archives with
// the same key table and reader that the engine uses.

#include "Names.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/MemoryEntry.h"
#include "media/archive/PazArchive.h"
#include "media/archive/PazWriter.h"
#include "util/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quilla;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

const char* kUsage = R"(usage: quilla-paz [--keys FILE] COMMAND ARGS...

Commands:
  pack [--store] [--seed N] OUT.paz INPUT...
      Builds one part file from files and directories (directories are
      walked recursively; each entry is named by its file name alone).
      The keys follow the archive's base name: scr, bg, st, sys, bgm,
      voice, se or mov; a trailing digit 1-9 names a further part
      (bg2.paz is part 2 of "bg"). "mov" archives use substitution mode:
      the base part gets a random permutation table (--seed N makes it
      repeatable), a further part takes the table of mov.paz beside it.
      Entries are stored zlib-compressed when that is smaller, else as
      they are; --store never compresses. Each entry gets the content
      phrase of its kind (.sc scripts, .png pictures, .ogg/.wav/.saf
      sounds). UTF-8 file names are converted to Shift-JIS.
  list FILE.paz
      One line per entry of that part file: name, unpacked size, stored
      size, method, part, offset (tab-separated).
  cat GAME_DIR SLOT ENTRY
      Writes the entry's original bytes to standard output. SLOT is 0-9
      or a base name.
  extract GAME_DIR SLOT OUTDIR
      Writes every entry of the slot into OUTDIR.
  verify GAME_DIR
      Opens the ten slots as the game does at start-up, reads every entry
      whole and reports every problem.

Options:
  --keys FILE   use this key table instead of the compiled-in one
  --help        this text

Exit status: 0 success, 1 bad input (the message names the file), 2 usage.
)";

// Gives back the usage status, so that commands can end with "return usage(...)".
int usage(const std::string& why) {
    if (!why.empty()) std::cerr << "quilla-paz: " << why << "\n";
    std::cerr << "Try 'quilla-paz --help'.\n";
    return kExitUsage;
}

// Only prints and returns the status; it does not stop the program. pack, list and cat return it
// at once, extract remembers it and goes on, and verify ignores it and keeps a count of its own.
int bad(const std::string& file, const std::string& why) {
    std::cerr << "quilla-paz: " << file << ": " << why << "\n";
    return kExitBadInput;
}

struct PartName {
    std::string base; // "bg"
    int part = 0;
    // The path without part digit and extension, in the form that OpenPart takes together with a
    // part number.
    fs::path prefix; // directory / base
};

// "bg2.paz" -> base "bg", part 2.
std::optional<PartName> parsePartName(const fs::path& file) {
    // "data/bg2.paz" gives base "bg", part 2 and prefix "data/bg"; "data/bg.paz" gives part 0, the
    // base part. The extension must match exactly, so "bg.PAZ" is refused.
    if (file.extension() != ".paz") return std::nullopt;
    std::string stem = file.stem().string();
    PartName out;
    // At most one digit is taken off, and 0 is not a part digit: "bg12.paz" leaves "bg1" and
    // "bg0.paz" leaves "bg0", neither of them a known base name.
    if (!stem.empty() && stem.back() >= '1' && stem.back() <= '9') {
        out.part = stem.back() - '0';
        stem.pop_back();
    }
    bool known = false;
    for (const auto& info : kArchiveSlotInfo)
        known = known || info.baseName == stem;
    if (!known) return std::nullopt;
    out.base = stem;
    out.prefix = file.parent_path() / stem;
    return out;
}

// A reader set up with the keys and mode of `base`.
std::unique_ptr<PazArchive> readerFor(const KeyTable& keys, const std::string& base) {
    // Returns a reader with its keys set but no file opened; the caller picks OpenPart for a
    // single part or Open for the archive. Null means an unknown base name or a key that was not
    // accepted.
    auto archive = std::make_unique<PazArchive>();
    int slot = archiveSlotFromText(base);
    if (slot < 0) return nullptr;
    // The mode is set first because the step after the index key asks Mode() whether a data key is
    // needed. Substitution archives get none: their data goes through the permutation table.
    if (kArchiveSlotInfo[static_cast<std::size_t>(slot)].mode == ArchiveMode::Substitution)
        archive->EnableSubstitution();
    if (!archive->SetIndexKey(keys.indexKey(base))) return nullptr;
    if (archive->Mode() == ArchiveMode::Keyed && !archive->SetDataKey(keys.dataKey(base)))
        return nullptr;
    return archive;
}

// Appends to files, so the results of several inputs add up in the order of the command line. On
// false, why holds the reason and files is unchanged.
bool collectInputs(const fs::path& input, std::vector<fs::path>& files, std::string& why) {
    std::error_code ec;
    auto status = fs::status(input, ec);
    if (ec || !fs::exists(status)) {
        why = "no such file or directory";
        return false;
    }
    if (fs::is_regular_file(status)) {
        files.push_back(input);
        return true;
    }
    if (!fs::is_directory(status)) {
        why = "neither a file nor a directory";
        return false;
    }
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(input, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) found.push_back(it->path());
    // An error ends the loop just as the end of the tree does. Without this test a directory that
    // was read only in part would be packed as if it were complete.
    if (ec) {
        why = "cannot read the directory: " + ec.message();
        return false;
    }
    // Sorted, so the same inputs give the same archive.
    std::sort(found.begin(), found.end());
    // Sorting covers this directory alone; inputs named earlier keep their place before it.
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

// Runs in stages: options, archive name, writer, list of inputs, then one entry per file. The
// output is written last, so a bad input ends the command before writeTo touches OUT.paz.
int cmdPack(const KeyTable& keys, std::vector<std::string> args) {
    PackMethod method = PackMethod::Auto;
    std::optional<std::uint32_t> seed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--store") {
            method = PackMethod::Store;
        } else if (args[i] == "--seed") {
            if (i + 1 >= args.size()) return usage("--seed needs a number");
            char* end = nullptr;
            unsigned long v = std::strtoul(args[++i].c_str(), &end, 10);
            // The end pointer catches trailing text such as "12x". An empty argument needs its own
            // test, because strtoul then stops at once on the terminating zero and looks
            // successful.
            if (!end || *end != '\0' || args[i].empty()) return usage("--seed needs a number");
            seed = static_cast<std::uint32_t>(v);
        } else if (args[i].size() > 1 && args[i][0] == '-' && args[i] != "--") {
            return usage("unknown option " + args[i] + " for pack");
        } else {
            // The first argument that is not an option ends option parsing, and all the rest are
            // paths: in "pack bg.paz --store" the last word is an input. A "--" is dropped, which
            // lets OUT.paz itself begin with a dash.
            if (args[i] == "--") ++i;
            positional.insert(positional.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
    }
    if (positional.size() < 2) return usage("pack needs OUT.paz and at least one input");
    fs::path out = positional[0];
    auto name = parsePartName(out);
    if (!name)
        return usage(out.string() +
                     ": the archive must be named scr, bg, st, sys, bgm, voice, se or mov, "
                     "optionally followed by a part digit 1-9, with the extension .paz");

    // Without --seed the number differs from run to run, so a base "mov" archive is repeatable
    // only when a seed is given.
    if (!seed) seed = std::random_device{}();
    std::string error;
    auto writer = PazWriter::forArchive(keys, name->base, *seed, &error);
    if (!writer) return bad(out.string(), error);
    if (writer->Mode() == ArchiveMode::Substitution && name->part != 0) {
        // The base part's table governs the whole archive; a further part
        // must carry the same permutation.
        fs::path basePart = pazPartFileName(name->prefix.string(), 0);
        // For "data/mov2.paz" this opens part 0 under the prefix "data/mov", that is data/mov.paz.
        // The base part must therefore be packed before its further parts, and they must be packed
        // again if it gets a new table.
        auto reader = readerFor(keys, name->base);
        if (!reader || !reader->OpenPart(name->prefix.string(), 0) || !reader->SubstitutionTable())
            return bad(basePart.string(), "a further part of \"mov\" takes its table from the "
                                          "base part, which is missing or damaged");
        // Set before the first add, so every entry of this part is packed under the base part's
        // table.
        writer->SetSubstitutionTable(*reader->SubstitutionTable());
    }

    std::vector<fs::path> files;
    // All inputs are resolved before any file is read, so a mistyped path is reported without
    // packing the others first.
    for (std::size_t i = 1; i < positional.size(); ++i) {
        std::string why;
        if (!collectInputs(positional[i], files, why)) return bad(positional[i], why);
    }
    for (const fs::path& file : files) {
        std::string entryName, why;
        // Only the last path component is used: a/x.png and b/x.png both ask for the entry name
        // x.png.
        if (!paztool::entryNameFromLocal(file.filename().string(), entryName, why))
            return bad(file.string(), why);
        // Checked after the conversion, because the limits apply to the bytes that are stored and
        // not to the UTF-8 spelling.
        if (!PazWriter::IsValidName(entryName, &why))
            return bad(file.string(), "cannot be an entry name: " + why);
        std::string bytes;
        if (!readWholeFile(file, bytes)) return bad(file.string(), "cannot read the file");
        if (!writer->add(entryName, bytes, method, &why)) return bad(file.string(), why);
    }
    if (!writer->writeTo(out, &error)) return bad(out.string(), error);
    return kExitOk;
}

int cmdList(const KeyTable& keys, const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("list needs FILE.paz");
    fs::path file = args[0];
    // The file name is needed for more than finding the file: the base part of it selects the
    // keys, so a renamed archive cannot be listed.
    auto name = parsePartName(file);
    if (!name)
        return usage(file.string() +
                     ": not a part file of scr, bg, st, sys, bgm, voice, se or mov");
    auto reader = readerFor(keys, name->base);
    if (!reader) return bad(file.string(), "no keys for this archive");
    std::error_code ec;
    // Tested separately so that a missing file is not reported as a damaged one.
    if (!fs::is_regular_file(file, ec)) return bad(file.string(), "no such file");
    // Opens this one part and not its siblings, so listing bg2.paz works without bg.paz and shows
    // only the entries of part 2.
    if (!reader->OpenPart(name->prefix.string(), name->part))
        return bad(file.string(), "damaged: the index cannot be read or does not fit the file");
    // The index order is lost in the directory; print sorted by offset.
    std::vector<std::pair<std::string, PazEntryRecord>> entries(reader->Directory().begin(),
                                                                reader->Directory().end());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.second.offset < b.second.offset; });
    for (const auto& [entry, rec] : entries) {
        // A method number without a name is still printed, for example "method7", so the listing
        // does not stop at it.
        std::string methodName = rec.method == kMethodStored ? "stored"
                                 : rec.method == kMethodZlib
                                     ? "zlib"
                                     : "method" + std::to_string(rec.method);
        std::cout << paztool::localFromEntryName(entry) << '\t' << rec.unpackedSize << '\t'
                  << rec.storedSize << '\t' << methodName << '\t' << rec.part << '\t' << rec.offset
                  << '\n';
    }
    return kExitOk;
}

// Opens one slot's archive under the game directory.
std::unique_ptr<PazArchive> openSlot(const KeyTable& keys, const fs::path& gameDir,
                                     const std::string& slotText, std::string& why) {
    // Accepts a digit or a base name. Both lead to the table's base name, from which the keys and
    // the file prefix are taken, so "1" and the base name of slot 1 open the same files.
    int slot = archiveSlotFromText(slotText);
    if (slot < 0) {
        why = "unknown slot " + slotText;
        return nullptr;
    }
    std::string base(kArchiveSlotInfo[static_cast<std::size_t>(slot)].baseName);
    auto reader = readerFor(keys, base);
    // Unlike OpenPart in list, Open takes no part number: it is given the prefix for the archive
    // as a whole.
    if (!reader || !reader->Open((gameDir / base).string())) {
        why = "the base part is missing or damaged";
        return nullptr;
    }
    return reader;
}

// The entry's original bytes: archive decoding and content keystream undone.
bool readEntry(const KeyTable& keys, PazArchive& archive, const std::string& entry,
               std::string& bytes, std::string& why) {
    // OpenEntry selects the entry inside the archive object, and Load then reads whatever is
    // selected. One archive can therefore serve only one readEntry at a time.
    if (!archive.OpenEntry(entry)) {
        why = "cannot select the entry (missing, or its data cannot be read)";
        return false;
    }
    MemoryEntry memory;
    // The phrase is looked up by the name the archive reports for the open entry, not by the text
    // the caller passed in.
    bool ok = memory.Load(archive, keys.phraseFor(archive.EntryName()));
    // Closed before the result is looked at, so a damaged entry does not stay selected when
    // extract or verify moves on to the next one.
    archive.CloseEntry();
    if (!ok) {
        why = "the entry's data is damaged (short or not a valid zlib stream)";
        return false;
    }
    bytes.resize(memory.Size());
    // An empty entry is valid: Read is skipped and bytes ends up empty. For others a short read
    // counts as failure.
    if (memory.Size() != 0 &&
        memory.Read(bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size())) {
        why = "the entry could not be read";
        return false;
    }
    return true;
}

int cmdCat(const KeyTable& keys, const std::vector<std::string>& args) {
    if (args.size() != 3) return usage("cat needs GAME_DIR SLOT ENTRY");
    // Tested here although openSlot tests it too: a wrong slot is a usage error with status 2,
    // while a failure of openSlot gives status 1.
    if (archiveSlotFromText(args[1]) < 0)
        return usage("unknown slot " + args[1] + " (0-9 or a base name)");
    std::string why;
    auto archive = openSlot(keys, args[0], args[1], why);
    if (!archive)
        return bad((fs::path(args[0]) /
                    (std::string(kArchiveSlotInfo[archiveSlotFromText(args[1])].baseName) + ".paz"))
                       .string(),
                   why);
    std::string entryName;
    // The name is typed in UTF-8 and must become the archive's bytes before the lookup. Messages
    // keep the spelling that was typed.
    if (!paztool::entryNameFromLocal(args[2], entryName, why)) return bad(args[2], why);
    std::string bytes;
    if (!readEntry(keys, *archive, entryName, bytes, why)) return bad(args[2], why);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Output may still sit in the stdio buffer; flushing here lets a failed write change the exit
    // status, which would go unnoticed at program exit.
    return std::fflush(stdout) == 0 ? kExitOk : bad("standard output", "write failed");
}

int cmdExtract(const KeyTable& keys, const std::vector<std::string>& args) {
    if (args.size() != 3) return usage("extract needs GAME_DIR SLOT OUTDIR");
    if (archiveSlotFromText(args[1]) < 0)
        return usage("unknown slot " + args[1] + " (0-9 or a base name)");
    std::string why;
    auto archive = openSlot(keys, args[0], args[1], why);
    if (!archive) return bad(args[0], why);
    fs::path outDir = args[2];
    std::error_code ec;
    fs::create_directories(outDir, ec);
    // The result of create_directories is not used; what counts is that a directory exists now,
    // whether new or old.
    if (!fs::is_directory(outDir, ec)) return bad(outDir.string(), "cannot create the directory");
    // One bad entry does not stop the others. Nothing sets this back to kExitOk, so a single
    // failure is enough for status 1 at the end.
    int status = kExitOk;
    // The names are copied first so that the loop holds no iterator into the directory while
    // readEntry works on the same archive.
    std::vector<std::string> names;
    for (const auto& [entry, rec] : archive->Directory())
        names.push_back(entry);
    for (const std::string& entry : names) {
        std::string local = paztool::localFromEntryName(entry);
        // Names come from the archive: never let one leave OUTDIR.
        if (!PazWriter::IsValidName(entry, &why) || local.find('/') != std::string::npos) {
            status = bad(local, "not a usable file name: " + why);
            continue;
        }
        std::string bytes;
        if (!readEntry(keys, *archive, entry, bytes, why)) {
            status = bad(local, why);
            continue;
        }
        // Written through a staging file, so a failed write does not leave half an entry under the
        // final name.
        if (!writeFileAtomically(outDir / local, bytes))
            status = bad((outDir / local).string(), "cannot write the file");
    }
    return status;
}

int cmdVerify(const KeyTable& keys, const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("verify needs GAME_DIR");
    fs::path gameDir = args[0];
    ArchiveSlots slots(keys);
    // A missing or damaged base part ends the check here, as no slots are ready to read. Later
    // problems are counted instead, so one run reports them all.
    if (!slots.openAll(gameDir)) {
        int failed = slots.failedSlot();
        std::string base(kArchiveSlotInfo[static_cast<std::size_t>(failed)].baseName);
        return bad((gameDir / (base + ".paz")).string(),
                   "slot " + std::to_string(failed) + ": the base part is missing or damaged");
    }
    int problems = 0;
    std::size_t entries = 0;
    for (int i = 0; i < kArchiveSlotCount; ++i) {
        const auto& info = kArchiveSlotInfo[static_cast<std::size_t>(i)];
        // Slots 2 and 8 read the same files as 1 and 7.
        if (i > 0 && kArchiveSlotInfo[static_cast<std::size_t>(i - 1)].baseName == info.baseName)
            continue;
        PazArchive& archive = slots.slot(i);
        // Starts at 1 because openAll has already vouched for the base parts. A further part may
        // be absent; it is a problem only when the file exists and the archive did not take it in.
        for (int part = 1; part < PazFormat::kMaxParts; ++part) {
            fs::path file = gameDir / pazPartFileName(std::string(info.baseName), part);
            std::error_code ec;
            if (fs::exists(file, ec) && !archive.HasPart(part)) {
                bad(file.string(),
                    "damaged part, skipped (its index cannot be read or does not fit the file)");
                ++problems;
            }
        }
        std::vector<std::string> names;
        for (const auto& [entry, rec] : archive.Directory())
            names.push_back(entry);
        for (const std::string& entry : names) {
            std::string bytes, why;
            ++entries;
            if (!readEntry(keys, archive, entry, bytes, why)) {
                // The directory covers all parts of the slot, so the entry's own part number is
                // needed to name the right file: part 2 of "bg" is reported as bg2.paz.
                fs::path file = gameDir / pazPartFileName(std::string(info.baseName),
                                                          archive.Directory().at(entry).part);
                bad(file.string(), paztool::localFromEntryName(entry) + ": " + why);
                ++problems;
            }
        }
    }
    if (problems != 0) {
        std::cerr << "quilla-paz: " << problems << " problem(s) found\n";
        return kExitBadInput;
    }
    // Files shared by two slots were read once, so their entries are counted once although all ten
    // slots were opened.
    std::cout << "ok: 10 slots, " << entries << " entries\n";
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<KeyTable> keys;
    std::size_t i = 0;
    // Only options before the command are handled here; the first other argument is taken as the
    // command. Each command parses its own options, so --seed must follow pack.
    for (; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
        if (args[i] == "--keys") {
            if (i + 1 >= args.size()) return usage("--keys needs a file");
            std::string text, error;
            if (!readWholeFile(args[i + 1], text))
                return bad(args[i + 1], "cannot read the key table");
            // Parsed at once, so a bad table is reported before the command is looked at. If
            // --keys is repeated, the last table is used.
            keys = KeyTable::parse(text, &error);
            if (!keys) return bad(args[i + 1], error);
            ++i;
            continue;
        }
        break;
    }
    if (i >= args.size()) return usage("no command given");
    // The compiled-in table is loaded only when no --keys was given, so a given file works even if
    // the embedded table cannot be used.
    if (!keys) {
        std::string error;
        keys = KeyTable::embedded(&error);
        if (!keys) return bad("compiled-in key table", error);
    }
    std::string command = args[i];
    std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
    // --help anywhere after the command wins over running it, before any file is touched. An input
    // with exactly that name has to be written as "./--help".
    for (const auto& a : rest)
        if (a == "--help") {
            std::cout << kUsage;
            return kExitOk;
        }
    if (command == "pack") return cmdPack(*keys, rest);
    if (command == "list") return cmdList(*keys, rest);
    if (command == "cat") return cmdCat(*keys, rest);
    if (command == "extract") return cmdExtract(*keys, rest);
    if (command == "verify") return cmdVerify(*keys, rest);
    return usage("unknown command " + command);
}
