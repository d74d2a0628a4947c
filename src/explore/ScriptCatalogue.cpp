/*
 * Lists the messages and labels that a game's scripts contain, so that the explorer can tell which
 * of them no path executed. A first pass over the archive collects the names that scripts include,
 * and a second loads the remaining scripts into pools and turns their commands into items. The
 * passes cannot be merged, because a script may be included by one that comes later in the
 * directory.
 */
#include "explore/ScriptCatalogue.h"

#include "core/Engine.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "script/GameRuntime.h"
#include "script/PendingCommands.h"
#include "script/ScriptPool.h"
#include "script/ScriptSource.h"
#include "script/ScriptTokenizer.h"
#include "util/ShiftJis.h"

#include <optional>
#include <set>

namespace quilla::explore {

namespace {

// At most this many characters of a message's text in the report.
constexpr std::size_t kTextChars = 40;

// The first `count` characters of UTF-8 text.
std::string firstChars(const std::string& text, std::size_t count) {
    // Counts characters by their lead bytes: a byte of the form 10xxxxxx continues the character
    // before it and is skipped. Three characters of three bytes each with a count of 2 stop at
    // byte 6, so the cut does not split a character. Text that fits is returned without dots.
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < count; ++chars) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i < text.size() ? text.substr(0, i) + "..." : text;
}

} // namespace

ScriptCatalogue catalogueScripts(Engine& engine, GameRuntime& runtime) {
    ScriptCatalogue catalogue;
    // Set before the early return too, so a game without archives is not asked again on each pass.
    catalogue.built = true;
    if (!engine.archives) return catalogue;
    PazArchive& archive = engine.archives->slot(ArchiveSlot::Scripts);
    const auto scripts = ArchiveScriptSource::ofGame(*engine.archives, engine.keys);
    ArchiveScriptSource& source = *scripts;

    std::vector<std::string> names;
    for (const auto& entry : archive.Directory())
        if (contentKindOf(entry.first) == ContentKind::Script) names.push_back(entry.first);
    // Entry names compare as the archive finds them, without regard to case.
    std::set<std::string> included;
    for (const auto& name : names) {
        const auto text = source.read(name);
        if (!text) continue;
        script_text::splitLines(*text, [&](std::string_view line) {
            const auto tokens = script_text::tokenize(line);
            // A script that names itself is not counted as included, or it would drop out of the
            // list. Names are lowered here and at the lookup below, since the set itself compares
            // exactly.
            if (tokens.size() >= 2 && tokens[0] == "#include" &&
                sjis::lowerName(tokens[1]) != sjis::lowerName(name))
                included.insert(sjis::lowerName(tokens[1]));
        });
    }

    for (const auto& name : names) {
        if (included.count(sjis::lowerName(name))) continue;
        ScriptPool pool(runtime, runtime.commands(), source, {}, nullptr);
        if (!pool.Load(name)) continue;
        const std::string script = sjis::toUtf8(name);
        catalogue.scripts.push_back(script);
        for (int i = 0; i < pool.Count(); ++i) {
            const Command* command = pool.Get(i);
            ScriptItem item;
            item.script = script;
            // The position in the pool, uncompressed by skipped commands, because it is compared
            // with the index recorded during play.
            item.index = i;
            if (pool.IsMessage(*command)) {
                item.kind = ScriptItem::Kind::Message;
                item.number = command->MessageNumber();
                // A message command of another type keeps its number but gets no text.
                if (const auto* message = dynamic_cast<const MessageCommand*>(command)) {
                    std::string text = sjis::toUtf8(message->Body());
                    if (!message->Speaker().empty())
                        text = sjis::toUtf8(message->Speaker()) + ": " + text;
                    item.text = firstChars(text, kTextChars);
                }
            } else if (pool.keywordOf(*command) == ".label") {
                item.kind = ScriptItem::Kind::Label;
                item.text = sjis::toUtf8(command->Text());
            } else {
                continue;
            }
            catalogue.items.push_back(std::move(item));
        }
    }
    return catalogue;
}

} // namespace quilla::explore
