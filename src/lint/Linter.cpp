/*
 * Turns script names into pools, runs the per-command and whole-pool checks on each, and gathers
 * the results in one sorted list. Without given names it starts from the scripts that no other
 * includes, then takes those still uncovered, and ends with the extras tables. Pools that the
 * argument checks ask for are loaded on demand and kept as long as the object lives.
 */
#include "lint/Linter.h"

#include "lint/ArgumentChecker.h"
#include "lint/FlowChecker.h"
#include "lint/ScriptLoader.h"
#include "lint/TableChecker.h"
#include "script/ScriptTokenizer.h"
#include "util/ShiftJis.h"

namespace quilla::lint {

FindingList Linter::run(const std::vector<std::string>& scripts) {
    FindingList findings;
    std::set<std::string> covered; // lower-cased names of files already checked
    if (!scripts.empty()) {
        // A named script is checked even if an earlier one included it, and the tables are left
        // out of such a run.
        for (const std::string& name : scripts)
            lintRoot(name, findings, covered);
        return findings;
    }
    for (const std::string& name : roots())
        lintRoot(name, findings, covered);
    // Scripts reached by no root (files that only include each other) are
    // checked on their own.
    for (const std::string& name : game_.scriptNames())
        if (!covered.count(sjis::lowerName(name))) lintRoot(name, findings, covered);
    TableChecker(game_, findings).check();
    return findings;
}

// Scripts that no other script includes.
std::vector<std::string> Linter::roots() const {
    const std::vector<std::string> names = game_.scriptNames();
    std::set<std::string> included;
    for (const std::string& name : names) {
        std::optional<std::string> text = game_.script(name);
        if (!text) continue;
        script_text::splitLines(*text, [&](std::string_view line) {
            // A cheap test before tokenizing; the token test below still turns away a longer
            // keyword that merely starts the same way.
            if (line.rfind("#include", 0) != 0) return;
            std::vector<std::string> tokens = script_text::tokenize(line);
            // A script that includes itself is not counted as included, so it can still be a root.
            if (tokens.size() >= 2 && tokens[0] == "#include" &&
                sjis::lowerName(tokens[1]) != sjis::lowerName(name))
                included.insert(sjis::lowerName(tokens[1]));
        });
    }
    std::vector<std::string> result;
    for (const std::string& name : names)
        if (!included.count(sjis::lowerName(name))) result.push_back(name);
    return result;
}

void Linter::lintRoot(const std::string& name, FindingList& findings,
                      std::set<std::string>& covered) {
    ScriptLoader loader(game_, findings);
    std::optional<LintPool> loaded = loader.load(name);
    // Marked before the failure exit, so the second pass of run does not load an unreadable script
    // again.
    covered.insert(sjis::lowerName(name));
    if (!loaded) {
        findings.error(name, 0, "no script of this name in the script archive, or it is empty");
        return;
    }
    // If a.sc and b.sc include each other, neither is a root; a.sc is checked first and covers
    // b.sc, which is then skipped.
    for (const std::string& file : loaded->files)
        covered.insert(sjis::lowerName(file));
    ArgumentChecker arguments(game_, findings,
                              [this](const std::string& script) { return pool(script); });
    for (const LintCommand& command : loaded->commands)
        arguments.check(command, *loaded);
    FlowChecker(findings).check(*loaded);
}

const LintPool* Linter::pool(const std::string& script) {
    const std::string key = sjis::lowerName(script);
    auto it = pools_.find(key);
    // A failed load is stored too, as an empty optional, so it is not tried again.
    if (it == pools_.end()) {
        FindingList ignored;
        it = pools_.emplace(key, ScriptLoader(game_, ignored).load(script)).first;
    }
    // The pointer stays valid while later pools are added, because std::map does not move its
    // elements.
    return it->second ? &*it->second : nullptr;
}

} // namespace quilla::lint
