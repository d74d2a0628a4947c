#include "lint/FlowChecker.h"

#include "util/ShiftJis.h"

#include <charconv>
#include <map>
#include <optional>

namespace quilla::lint {

namespace {

std::string place(const LintCommand& c) {
    return c.file + ":" + std::to_string(c.line);
}

std::string inQuotes(std::string_view text) {
    return "\"" + sjis::toUtf8(text) + "\"";
}

// The id of a well-formed .message, or none.
std::optional<long long> messageId(const LintCommand& c) {
    if (c.tokens[0] != ".message" || c.tokens.size() != 5) return std::nullopt;
    const std::string& text = c.tokens[1];
    long long id = 0;
    const char* first = text.data();
    if (!text.empty() && text[0] == '+') ++first;
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

// Whether the command never lets the script run on to the next line. A
// .select is not one: with no choice it can show, the script goes on.
bool jumpsAway(const LintCommand& c, const LintPool& pool) {
    const std::string& k = c.tokens[0];
    if (k == ".end" || k == ".chain") return true;
    if (k == ".goto") return c.tokens.size() == 2 && pool.hasLabel(c.tokens[1]);
    return false;
}

} // namespace

void FlowChecker::check(const LintPool& pool) {
    checkLabels(pool);
    checkMessageIds(pool);
    checkReachability(pool);
}

void FlowChecker::checkLabels(const LintPool& pool) {
    for (const auto& [label, indices] : pool.labels) {
        const LintCommand& first = pool.commands[indices.front()];
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const LintCommand& again = pool.commands[indices[i]];
            if (again.file == first.file && again.line == first.line)
                findings_.error(again.file, again.line,
                                ".label: " + inQuotes(label) + " is defined twice in " + pool.name +
                                    " because " + again.file +
                                    " is included twice: jumps go to the second");
            else
                findings_.error(again.file, again.line,
                                ".label: " + inQuotes(label) + " is already defined at " +
                                    place(first) + ": jumps go to the later one");
        }
    }
}

void FlowChecker::checkMessageIds(const LintPool& pool) {
    std::map<long long, const LintCommand*> seen;
    std::optional<long long> previous; // the message just before, in any file
    // Order is judged within each file, from its last two ids: a message
    // inserted later with a fresh id (10, 29, 11) keeps every other message's
    // read mark and is the right way to insert; only an id below both of
    // them (10, 11, 9) is out of order.
    std::map<std::string, std::pair<std::optional<long long>, long long>> lastInFile;
    for (const LintCommand& c : pool.commands) {
        const std::optional<long long> id = messageId(c);
        if (!id) continue;
        const std::string shown = "message id " + std::to_string(*id);
        if (*id < 0 || *id > 65535)
            findings_.warning(c.file, c.line,
                              ".message: " + shown +
                                  " is outside 0 to 65535: it is never "
                                  "marked read");
        // Consecutive messages with one id share a page in the full-screen
        // panels; that is the only repetition the engine expects.
        if (previous && *id == *previous) continue;
        if (auto it = seen.find(*id); it != seen.end()) {
            findings_.error(c.file, c.line,
                            ".message: " + shown + " was used before at " + place(*it->second) +
                                ": read marks and loading mix the two up");
        } else {
            auto last = lastInFile.find(c.file);
            if (last != lastInFile.end() && *id < last->second.second &&
                (!last->second.first || *id <= *last->second.first))
                findings_.warning(c.file, c.line,
                                  ".message: " + shown + " comes after message id " +
                                      std::to_string(last->second.second) +
                                      ": ids are out of order");
            seen.emplace(*id, &c);
            if (last == lastInFile.end())
                lastInFile.emplace(c.file, std::make_pair(std::nullopt, *id));
            else
                last->second = {last->second.second, *id};
        }
        previous = *id;
    }
}

void FlowChecker::checkReachability(const LintPool& pool) {
    const LintCommand* jump = nullptr; // the jump that the lines below follow
    bool reported = false;             // one warning for each unreachable stretch
    for (const LintCommand& c : pool.commands) {
        const std::string& k = c.tokens[0];
        if (k == ";") continue;
        if (k == ".label") {
            jump = nullptr;
            continue;
        }
        if (jump) {
            if (!reported)
                findings_.warning(c.file, c.line,
                                  "this line is never reached: it follows " +
                                      sjis::toUtf8(jump->tokens[0]) + " at " + place(*jump) +
                                      " and no label comes before it");
            reported = true;
            continue;
        }
        reported = false;
        if (jumpsAway(c, pool)) jump = &c;
    }
}

} // namespace quilla::lint
