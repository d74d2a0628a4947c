#pragma once

#include "save/SaveStateRecord.h"
#include "text/BacklogMoment.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

// One message as the backlog keeps it.
struct BacklogMessage {
    std::string voice;
    std::string name;
    std::string text;
    int textY = 0;

    bool operator==(const BacklogMessage&) const = default;
};

// Whether a recorded message began a new page on screen. One that did never
// joins the page entry before it, even with the same id (the first message
// after a load, say, which the window shows on a fresh page).
enum class BacklogPage { Continues, Starts };

// Where a loaded game resumes: the script and the index of its command.
struct BacklogResumePoint {
    std::string script;
    int pointer = -1;
};

// One entry of the history: a message (or, in panel mode 2, every message of
// one page, which share an id) with the presentation record of its moment.
struct BacklogEntry {
    int id = -1;
    SaveStateRecord record;
    // Every message of a page entry in order; one for any other entry (the
    // newest message given to it).
    std::vector<BacklogMessage> messages;
    // The game as the entry's first message started, while it is kept
    // (none for older entries and for those read from a save).
    std::shared_ptr<const BacklogMoment> moment;

    // Panel mode 2 pages collect the messages that share their id.
    bool isPage() const { return record.panelMode == 2; }
    int messageCount() const { return isPage() ? static_cast<int>(messages.size()) : 1; }
    // Message `index` of a page entry; the (last) message when the index is
    // out of range or the entry is a single one.
    const BacklogMessage& message(int index) const;
};

// The messages seen in the current game, oldest first. Nothing limits it in
// memory; saves write the whole list or its newest entries as a block of
// text lines.
class Backlog {
  public:
    static constexpr std::string_view kBeginLine = "<<begin backlog>>";
    static constexpr std::string_view kEndLine = "<<end backlog>>";

    // A message of `id` joins the newest entry when that is a page entry of
    // the same id and the message did not start a page of its own;
    // otherwise it starts a new entry. Either way the entry takes `record`
    // (a page keeps the record of its newest message); a new entry also
    // takes `moment`.
    void add(std::string_view voice, std::string_view name, std::string_view text, int id,
             int textY, const SaveStateRecord& record, BacklogPage page = BacklogPage::Continues,
             std::shared_ptr<const BacklogMoment> moment = nullptr);
    // Deletes the newest entry.
    void removeLast();
    // Deletes the newest message: the newest entry, or only its last message
    // when it is a page entry holding several.
    void removeLastMessage();
    // Keeps the first `count` entries and deletes the rest.
    void keepFirst(int count);
    // Lets the oldest entries give up their moments until those kept hold
    // at most `bytes` together.
    void keepMomentsWithin(std::size_t bytes);
    // Entry `index`; -1 is the newest. None when out of range.
    const BacklogEntry* get(int index) const;
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    // Appends the block to a save body: every entry, or the newest `limit`
    // when `limit` is not negative.
    void writeBlock(std::string& out, int limit) const;
    // Replaces the backlog with a block read line by line (`next` gives a
    // line without its line feed, none at the end). The message at which
    // the loaded game resumes is recorded again once it has been shown, so
    // the newest message read is dropped when its entry's record stands at
    // `resume`; a save made before that message ended (in a page wait, or
    // as it started) has it not yet recorded, and keeps what came before.
    // Ids cannot tell these apart: on a full-screen page several messages
    // share one. False, with an empty backlog, when the block does not
    // begin with its first line or ends before its last.
    [[nodiscard]] bool readBlock(const std::function<std::optional<std::string>()>& next,
                                 const BacklogResumePoint& resume);

  private:
    std::vector<BacklogEntry> entries_;
};

// --- the scroll gauge ----------------------------------------------------------

// Where the gauge lies on the screen, and the geometry of its knob.
struct BacklogGauge {
    static constexpr int kX = 782;
    static constexpr int kY = 456;
    static constexpr int kKnobX = 2;
    static constexpr int kDefaultWidth = 18;
    static constexpr int kDefaultHeight = 144;

    enum Hit { Outside = 0, Above = 1, Knob = 2, Below = 3 };

    // The knob's top on the gauge picture for entry `index` of `count`.
    static int knobTop(int index, int count);
    // What a point of the screen hits, with the gauge `width` x `height`
    // and the knob `knobWidth` x `knobHeight`.
    static Hit hit(int x, int y, int index, int count, int width, int height, int knobWidth,
                   int knobHeight);
    // The entry a screen y points at on a gauge `height` high (may pass the
    // newest entry; callers clamp).
    static int positionToIndex(int y, int count, int height);
};

} // namespace quilla
