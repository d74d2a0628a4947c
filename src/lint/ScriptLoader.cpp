/*
 * Builds the pool of one script by recursion: splice() feeds each line to addLine(), which passes
 * an #include on to include(), which splices the named file in at that point. The commands
 * therefore stand in the order of the spliced text, each with its own file and line. The chain of
 * open files and the count of includes are shared by the whole recursion and keep it finite.
 */
#include "lint/ScriptLoader.h"

#include "lint/TextCheck.h"
#include "script/ScriptTokenizer.h"
#include "util/ShiftJis.h"

#include <algorithm>

namespace quilla::lint {

ScriptLoader::ScriptLoader(const GameContent& game, FindingList& findings)
    : game_(game), findings_(findings) {}

std::optional<LintPool> ScriptLoader::load(const std::string& name) {
    std::optional<std::string> text = game_.script(name);
    if (!text) return std::nullopt;
    LintPool pool;
    pool.name = name;
    // Both are reset so that one loader can load several scripts in turn.
    chain_.clear();
    includes_ = 0;
    splice(name, *text, pool);
    return pool;
}

void ScriptLoader::splice(const std::string& name, const std::string& text, LintPool& pool) {
    chain_.push_back(sjis::lowerName(name));
    pool.files.insert(name);
    int line = 0;
    script_text::splitLines(text,
                            [&](std::string_view bytes) { addLine(name, ++line, bytes, pool); });
    // Only files still open are in the chain, so including the same file twice in a row is no
    // cycle.
    chain_.pop_back();
}

void ScriptLoader::addLine(const std::string& file, int line, std::string_view text,
                           LintPool& pool) {
    const bool comment = !text.empty() && text[0] == ';';
    if (std::string fault = text_check::shiftJis(text); !fault.empty()) {
        // A comment is never shown, so broken bytes there only hurt editors.
        if (comment)
            findings_.warning(file, line, fault + " (in a comment)");
        else
            findings_.error(file, line, fault);
    }
    if (comment) {
        // The comment keeps a place in the pool as a lone ";" token, without its text.
        pool.commands.push_back({file, line, {";"}});
        return;
    }
    std::vector<std::string> tokens = script_text::tokenize(text);
    if (tokens.empty() || tokens[0].empty()) {
        // all_of is true for an empty range, so an empty line passes as silently as one of blanks
        // and tabs.
        const bool blank =
            std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
        if (!blank)
            findings_.warning(file, line,
                              "the line starts with a blank, a tab or \"*\" and is skipped");
        return;
    }
    if (!set_.contains(tokens[0])) {
        findings_.error(file, line,
                        "unknown keyword \"" + sjis::toUtf8(tokens[0]) + "\": the line is skipped");
        return;
    }
    pool.commands.push_back({file, line, std::move(tokens)});
    const LintCommand& added = pool.commands.back();
    if (added.tokens[0] == ".label" && added.tokens.size() > 1)
        pool.labels[added.tokens[1]].push_back(pool.commands.size() - 1);
    // include() gets a copy because splicing pushes more commands, and when the vector
    // reallocates, `added` would dangle.
    if (added.tokens[0] == "#include") include(LintCommand(added), pool);
}

void ScriptLoader::include(const LintCommand& command, LintPool& pool) {
    if (command.tokens.size() < 2 || command.tokens[1].empty()) return; // argument checks report it
    const std::string& name = command.tokens[1];
    const std::string shown = sjis::toUtf8(name);
    if (std::find(chain_.begin(), chain_.end(), sjis::lowerName(name)) != chain_.end()) {
        findings_.error(command.file, command.line,
                        "#include of \"" + shown + "\" makes a cycle: the engine skips it");
        return;
    }
    // The chain counts the root, so its size is the depth the new file would have. With a limit of
    // 2, root -> a -> b passes at sizes 1 and 2, and an #include in b is refused at size 3.
    if (static_cast<int>(chain_.size()) > kMaxIncludeDepth) {
        findings_.error(command.file, command.line,
                        "#include of \"" + shown + "\" nests deeper than " +
                            std::to_string(kMaxIncludeDepth) + " files: the engine skips it");
        return;
    }
    if (includes_ >= kMaxIncludes) {
        findings_.error(command.file, command.line,
                        "#include of \"" + shown + "\" passes " + std::to_string(kMaxIncludes) +
                            " includes in one script: the engine skips it");
        return;
    }
    // Counted before the read, so a missing script uses up one include, while one refused above
    // does not.
    ++includes_;
    std::optional<std::string> text = game_.script(name);
    if (!text) {
        findings_.error(command.file, command.line,
                        "#include: no script \"" + shown + "\" in the script archive");
        return;
    }
    splice(name, *text, pool);
}

} // namespace quilla::lint
