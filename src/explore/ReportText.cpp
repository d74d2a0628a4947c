// The explorer's report as text for authors: a table of the paths, what each
// reached, then what none reached and the paths that went wrong.
#include "explore/Explorer.h"

#include <ostream>
#include <string>

namespace quilla::explore {

namespace {

// The choices of a path, "(no choice)" when it met none.
std::string routeText(const PathResult& path) {
    // Uses the labels rather than the branch numbers; the player adds one label per answered
    // choice, in order.
    if (path.labels.empty()) return "(no choice)";
    std::string text;
    for (std::size_t i = 0; i < path.labels.size(); ++i) {
        if (i) text += " > ";
        text += path.labels[i];
    }
    return text;
}

// The messages of a path by script, consecutive numbers as ranges:
// "test.sc 1-10 29 11-28".
std::string messagesText(const PathResult& path) {
    // The numbers stay in play order and are not sorted, so a jump back shows as a new range.
    // Messages 1 to 10, then 29, then 11 to 28 give the three ranges of the example above.
    std::string text;
    std::string script;
    int first = 0, last = 0;
    bool open = false;
    // Writes the range being collected, as "29" when it holds one number and "1-10" otherwise. It
    // does nothing when no range is open, so it can be called before the first message.
    auto close = [&] {
        if (!open) return;
        text += ' ' + std::to_string(first);
        if (last != first) text += '-' + std::to_string(last);
        open = false;
    };
    for (const MessageSeen& m : path.messages) {
        if (m.script != script) {
            // The old range must be written before the new script name, or its numbers would
            // appear under the wrong script. It also keeps message 10 of one script and 11 of the
            // next from joining.
            close();
            if (!text.empty()) text += ';';
            if (!text.empty()) text += ' ';
            text += m.script;
            script = m.script;
        }
        // Only the direct successor extends a range; a message shown twice in a row prints as "5
        // 5".
        if (open && m.number == last + 1) {
            last = m.number;
            continue;
        }
        close();
        first = last = m.number;
        open = true;
    }
    // The last range has no following message to end it.
    close();
    return text.empty() ? "(none)" : text;
}

std::string scriptsText(const PathResult& path) {
    std::string text;
    for (const auto& s : path.scripts)
        text += (text.empty() ? "" : " ") + s;
    return text.empty() ? "(none)" : text;
}

} // namespace

// Path numbers are printed from 1 and follow the order of report.paths, so the same number refers
// to the same path in all sections.
void writeReport(const Report& report, std::ostream& out) {
    out << "paths: " << report.paths.size();
    if (report.unplayed) out << " (" << report.unplayed << " more branches not played: path limit)";
    out << "\n\n";
    out << "path\toutcome\tticks\tchoices\n";
    for (std::size_t i = 0; i < report.paths.size(); ++i) {
        const PathResult& path = report.paths[i];
        out << i + 1 << '\t' << outcomeName(path.outcome) << '\t' << path.ticks << '\t'
            << routeText(path) << '\n';
    }
    for (std::size_t i = 0; i < report.paths.size(); ++i) {
        const PathResult& path = report.paths[i];
        out << "\npath " << i + 1 << ": " << routeText(path) << '\n'
            << "  scripts: " << scriptsText(path) << '\n'
            << "  messages (" << path.messages.size() << "): " << messagesText(path) << '\n';
    }

    std::size_t items = report.unreached.size();
    out << "\nunreached in " << report.catalogued.size() << " scripts: ";
    if (items == 0) {
        out << "none, every message and label was reached\n";
    } else {
        out << items << (items == 1 ? " item\n" : " items\n");
        for (const ScriptItem& item : report.unreached) {
            out << "  " << item.script << '\t';
            if (item.kind == ScriptItem::Kind::Label)
                out << "label " << item.text << '\n';
            else
                out << "message " << item.number << '\t' << item.text << '\n';
        }
    }

    bool troubled = false;
    for (std::size_t i = 0; i < report.paths.size(); ++i) {
        const PathResult& path = report.paths[i];
        // A path that ended normally still belongs here if it has errors, and a path that was cut
        // off belongs here without any.
        const bool wrong = path.outcome != Outcome::Ended || !path.errors.empty();
        if (!wrong) continue;
        // The heading waits for the first such path, so a run without trouble prints only the
        // closing sentence.
        if (!troubled) out << "\npaths that went wrong:\n";
        troubled = true;
        out << "  path " << i + 1 << " (" << routeText(path) << "): " << outcomeName(path.outcome);
        if (path.outcome == Outcome::Stuck) out << ", a wait that never ends: " << path.waiting;
        if (path.outcome == Outcome::OutOfTicks) out << " after " << path.ticks << " ticks";
        out << '\n';
        for (const auto& e : path.errors)
            out << "    error: " << e << '\n';
    }
    if (!troubled) out << "\nevery path ended without an error\n";
}

} // namespace quilla::explore
