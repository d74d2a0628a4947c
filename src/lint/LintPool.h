#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quilla::lint {

// One command as the loader would add it, with where it was written.
struct LintCommand {
    std::string file;
    int line = 0;
    std::vector<std::string> tokens; // keyword first; "*" already empty
};

// A script with its includes spliced in, as one pool of the engine holds it.
struct LintPool {
    std::string name;
    std::set<std::string> files; // the script and every file it includes
    std::vector<LintCommand> commands;
    // Label name -> indices of the .label commands that define it, in order.
    std::map<std::string, std::vector<std::size_t>, std::less<>> labels;

    bool hasLabel(const std::string& label) const { return labels.count(label) != 0; }
};

} // namespace quilla::lint
