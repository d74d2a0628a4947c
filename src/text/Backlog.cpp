/*
 * Keeps the message history in memory, writes it to a save as lines of key, tab and value, reads
 * it back, and converts between history entries and the scroll gauge. Entries are made in add(),
 * and readBlock() goes through it too, so a page read from a save is put together by the same rule
 * as one recorded in play. Reading fills a separate backlog, which takes over once the end line
 * has come. The gauge functions hold no state and work from the numbers passed in.
 */
#include "text/Backlog.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>

namespace quilla {

namespace {

// Entry values are line based: a value is written up to its first line
// break or NUL byte, as the record's strings are.
std::string_view lineSafe(std::string_view value) {
    // The length is given because a plain C string would end at the NUL, and the search would then
    // miss that byte.
    const auto cut = value.find_first_of(std::string_view("\r\n\0", 3));
    return cut == std::string_view::npos ? value : value.substr(0, cut);
}

void line(std::string& out, std::string_view key, std::string_view value) {
    out.append(key);
    out.push_back('\t');
    out.append(lineSafe(value));
    out.push_back('\n');
}

// A decimal int at the start of `text`; 0 when there is none.
int toInt(std::string_view text) {
    int value = 0;
    const char* begin = text.data();
    // from_chars accepts a minus sign but no plus, so a plus is stepped over. A number too large
    // for int leaves the value at 0.
    if (!text.empty() && text.front() == '+') ++begin;
    (void)std::from_chars(begin, text.data() + text.size(), value);
    return value;
}

using Lines = std::map<std::string, std::string, std::less<>>;

std::string valueOf(const Lines& lines, const std::string& key) {
    const auto it = lines.find(key);
    return it == lines.end() ? std::string() : it->second;
}

} // namespace

const BacklogMessage& BacklogEntry::message(int index) const {
    static const BacklogMessage none;
    if (messages.empty()) return none;
    if (isPage() && index >= 0 && index < static_cast<int>(messages.size()))
        return messages[static_cast<std::size_t>(index)];
    return messages.back();
}

void Backlog::add(std::string_view voice, std::string_view name, std::string_view text, int id,
                  int textY, const SaveStateRecord& record, BacklogPage page,
                  std::shared_ptr<const BacklogMoment> moment) {
    const bool join = page == BacklogPage::Continues && !entries_.empty() &&
                      entries_.back().id == id && entries_.back().isPage();
    if (!join) {
        entries_.emplace_back();
        entries_.back().id = id;
        entries_.back().moment = std::move(moment);
    }
    BacklogEntry& entry = entries_.back();
    entry.record = record;
    BacklogMessage message{std::string(voice), std::string(name), std::string(text), textY};
    // isPage() goes by the record just stored. A page gathers messages; another kind of entry has
    // its message replaced, so it never holds more than one.
    if (entry.isPage() || entry.messages.empty())
        entry.messages.push_back(std::move(message));
    else
        entry.messages.back() = std::move(message);
}

void Backlog::removeLast() {
    if (!entries_.empty()) entries_.pop_back();
}

void Backlog::removeLastMessage() {
    if (entries_.empty()) return;
    BacklogEntry& last = entries_.back();
    if (last.isPage() && last.messages.size() > 1)
        last.messages.pop_back();
    else
        entries_.pop_back();
}

void Backlog::keepFirst(int count) {
    if (count >= 0 && count < this->count()) entries_.resize(static_cast<std::size_t>(count));
}

void Backlog::keepMomentsWithin(std::size_t bytes) {
    // Newest first; once one does not fit, no older one is kept either.
    std::size_t kept = 0;
    // With a budget of 10 and moments of 4, 5, 3 and 1 bytes from the newest back, 4 and 5 are
    // kept. The 3 would make 12, so it goes, and the 1 goes with it although 9 + 1 would fit.
    bool full = false;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (!it->moment) continue;
        full = full || kept + it->moment->bytes > bytes;
        if (full)
            it->moment.reset();
        else
            kept += it->moment->bytes;
    }
}

const BacklogEntry* Backlog::get(int index) const {
    if (index == -1) index = count() - 1;
    if (index < 0 || index >= count()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

void Backlog::writeBlock(std::string& out, int limit) const {
    out.append(kBeginLine);
    out.push_back('\n');
    // With 12 entries a limit of 5 starts at entry 7, a limit of 20 starts at 0, and a limit of 0
    // writes just the begin and end lines.
    const int first = limit < 0 ? 0 : std::max(0, count() - limit);
    for (int i = first; i < count(); ++i) {
        const BacklogEntry& entry = entries_[static_cast<std::size_t>(i)];
        if (entry.isPage()) {
            // A page writes its message count and numbers the keys of its messages, L1_0, L1_1 and
            // so on. A single entry writes the count 0 and bare keys, which is how readBlock()
            // tells the two apart.
            line(out, "LC", std::to_string(entry.messages.size()));
            line(out, "L0", std::to_string(entry.id));
            for (std::size_t m = 0; m < entry.messages.size(); ++m) {
                const BacklogMessage& message = entry.messages[m];
                const std::string n = std::to_string(m);
                line(out, "L1_" + n, message.voice);
                line(out, "L2_" + n, message.name);
                line(out, "L3_" + n, message.text);
                line(out, "L4_" + n, std::to_string(message.textY));
            }
        } else {
            const BacklogMessage& message = entry.message(0);
            line(out, "LC", "0");
            line(out, "L0", std::to_string(entry.id));
            line(out, "L1", message.voice);
            line(out, "L2", message.name);
            line(out, "L3", message.text);
        }
        for (const auto& [key, value] : entry.record.compactForm())
            line(out, key, value);
        out.append("ZZ\n");
    }
    out.append(kEndLine);
    out.push_back('\n');
}

bool Backlog::readBlock(const std::function<std::optional<std::string>()>& next,
                        const BacklogResumePoint& resume) {
    // Cleared before the first read, so that both ways of failing leave the backlog empty.
    entries_.clear();
    auto first = next();
    if (!first || *first != kBeginLine) return false;
    Backlog read;
    Lines lines;
    while (auto text = next()) {
        std::string_view current = *text;
        if (current == kEndLine) {
            // Script and pointer must both match. On a page only the newest message goes; the
            // entry stays if it held others.
            if (const BacklogEntry* newest = read.get(-1);
                newest && newest->record.scriptFile == resume.script &&
                newest->record.scriptPointer == resume.pointer)
                read.removeLastMessage();
            entries_ = std::move(read.entries_);
            return true;
        }
        if (current == "ZZ") {
            const int id = toInt(valueOf(lines, "L0"));
            const SaveStateRecord record = SaveStateRecord::fromCompactForm(lines);
            // Each message of a page needs lines of its own, so a count
            // beyond the lines read is damage, not a reason to allocate.
            const long long stated = toInt(valueOf(lines, "LC"));
            const long long n = std::min<long long>(stated, static_cast<long long>(lines.size()));
            if (n > 0) {
                for (long long m = 0; m < n; ++m) {
                    // The messages share one id and one record, so when that record is a page's,
                    // add() joins them into one entry again. They carry no moment.
                    const std::string i = std::to_string(m);
                    read.add(valueOf(lines, "L1_" + i), valueOf(lines, "L2_" + i),
                             valueOf(lines, "L3_" + i), id, toInt(valueOf(lines, "L4_" + i)),
                             record);
                }
            } else {
                read.add(valueOf(lines, "L1"), valueOf(lines, "L2"), valueOf(lines, "L3"), id, 0,
                         record);
            }
            lines.clear();
            continue;
        }
        // The split is at the first tab, so a value may hold further tabs. A key met twice in one
        // entry keeps its later value.
        const auto tab = current.find('\t');
        if (tab == std::string_view::npos)
            lines[std::string(current)] = std::string();
        else
            lines[std::string(current.substr(0, tab))] = std::string(current.substr(tab + 1));
    }
    // The body ended inside the block: a damaged save.
    return false;
}

// --- gauge ------------------------------------------------------------------------

int BacklogGauge::knobTop(int index, int count) {
    // The result lies between 3 and 127. Entry 50 of 100 gives 69 - 7 = 62, then 65; entry 0 gives
    // -7, raised to 0, then 3; entry 99 gives 129, cut to 124, then 127.
    const long long t = count > 0 ? static_cast<long long>(index) * 138 / count - 7 : -7;
    return static_cast<int>(std::clamp<long long>(t, 0, 124)) + 3;
}

BacklogGauge::Hit BacklogGauge::hit(int x, int y, int index, int count, int width, int height,
                                    int knobWidth, int knobHeight) {
    const int rx = x - kX;
    const int ry = y - kY;
    if (rx < 0 || ry < 0 || rx >= width || ry >= height) return Outside;
    const int top = knobTop(index, count);
    if (ry < top) return Above;
    // At the knob's height a point beside it counts as Outside, whereas above and below it the
    // whole width of the gauge responds.
    if (ry < top + knobHeight) return rx >= kKnobX && rx < kKnobX + knobWidth ? Knob : Outside;
    return Below;
}

int BacklogGauge::positionToIndex(int y, int count, int height) {
    // On a gauge 144 high with 100 entries, y = 525 gives 62 and so entry 50. The bottom edge
    // gives 130 and so 104, which is past the newest entry.
    const long long t = std::clamp<long long>(static_cast<long long>(y) - kY - 7, 0,
                                              std::max(0, height - 14));
    return static_cast<int>(t * std::max(count, 0) / 124);
}

} // namespace quilla
