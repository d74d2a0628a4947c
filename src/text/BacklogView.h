#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "save/SaveStateRecord.h"
#include "script/BacklogHooks.h"
#include "text/Backlog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class GameClock;
class GameText;
class LayerList;
class SystemParams;
class TextPictures;
class Trace;

// What the backlog view asks of the game around it: the records of the
// presentation, putting a record's stage and sounds back, the voice, and the
// cut-in pictures.
class BacklogWorld {
  public:
    virtual ~BacklogWorld() = default;
    // The record of the moment the current message started (the snapshot).
    virtual SaveStateRecord messageRecord() = 0;
    // The presentation as it stands now.
    virtual SaveStateRecord liveRecord() = 0;
    // The game as the current message started, for going back to it; none
    // when it is not kept.
    virtual std::shared_ptr<const BacklogMoment> messageMoment() = 0;
    // Shows a record's stage at once.
    virtual void applyStage(const SaveStateRecord& record) = 0;
    // Plays a record's music and looping sounds (only the music's volume
    // changes when the names are those playing).
    virtual void applySounds(const SaveStateRecord& record) = 0;
    // False when the speaker's voices are switched off.
    virtual bool playVoice(std::string_view voice) = 0;
    virtual void stopVoice() = 0;
    virtual bool voicePlaying() = 0;
    virtual void hideCutins() = 0;
    virtual void showCutins() = 0;
};

// The history of the messages of one play and the view in which the player
// reads it again inside the message window: each entry drawn with the
// stage, panel and music of its moment, its voice replayed, a scroll gauge
// at the right edge of the screen.
class BacklogView final : public BacklogHooks {
  public:
    static constexpr int kGaugeZ = 965000;
    // Ticks after an entry is drawn before its voice is replayed.
    static constexpr std::uint32_t kVoiceDelay = 50;
    // Entries moved by a click above or below the knob.
    static constexpr int kPageStep = 50;
    static constexpr std::uint32_t kCurrentColour = 0x64FAFA; // red 250, green 250, blue 100
    static constexpr std::uint32_t kOtherColour = 0x3CA0A0;   // red 160, green 160, blue 60

    struct Services {
        GameText* text = nullptr;
        LayerList* layers = nullptr;
        TextPictures* pictures = nullptr;
        const SystemParams* settings = nullptr;
        GameClock* clock = nullptr;
        Trace* trace = nullptr;
    };

    BacklogView(const Services& services, BacklogWorld& world);
    ~BacklogView() override;
    BacklogView(const BacklogView&) = delete;
    BacklogView& operator=(const BacklogView&) = delete;

    Backlog& backlog() { return backlog_; }
    const Backlog& backlog() const { return backlog_; }

    // A message starts: what a recording of it holds.
    void messageStarts(int id, std::string_view voice, std::string_view name,
                       std::string_view text);
    // Records the current message: all of it (`pages` 0), or the text up to
    // and including its `pages`-th page wait.
    void recordMessage(int pages);

    // --- BacklogHooks ---
    bool empty() const override { return backlog_.empty(); }
    bool open(const BacklogOpening& how) override;
    bool pass() override;
    void close() override;
    bool isOpen() const override { return open_; }
    void step(int amount) override;
    void jump(int index) override;
    void replayVoice() override;
    void requestClose() override { closeRequested_ = true; }
    void requestReturn() override;
    void press(int x, int y) override;
    void release() override { dragging_ = false; }
    bool pointerMoved(int x, int y) override;

    // Told the entry shown when the player asks to go back to its moment.
    void setReturnListener(std::function<void(int entry)> listener) {
        returnListener_ = std::move(listener);
    }
    // Closes the view because the game goes back to an earlier moment,
    // which replaces everything the view showed: nothing of the present is
    // put back, and the history is cut by the caller.
    void closeForReturn();

    // --- state, for the trace and tests ---
    int currentEntry() const { return entry_; }
    // The message shown within a page entry (0 for a single entry).
    int currentMessage() const;
    const Layer& gaugeLayer() const { return gaugeLayer_; }
    const Surface& gaugePicture() const { return gauge_; }
    const Surface& knobPicture() const { return knob_; }

    // The text of a message up to and including its `pages`-th "\p".
    static std::string_view throughPage(std::string_view text, int pages);

  private:
    void applyMoves();
    void moveBy(int steps);
    void setEntry(int entry, int message);
    void draw();
    void drawGauge();
    void replay();
    void showNewest(std::uint32_t colour);
    void revealAll();
    void trace(std::initializer_list<std::string_view> fields) const;
    void resetViewState();
    std::uint32_t now() const;

    Services services_;
    BacklogWorld& world_;
    Backlog backlog_;

    // The message now on screen, as a recording gets it.
    int messageId_ = -1;
    std::string voice_, name_, text_;

    // View state.
    bool open_ = false;
    int entry_ = 0;
    int message_ = -1; // within a page entry; -1 its last
    int steps_ = 0;
    std::optional<int> jump_;
    int pageStep_ = 0;
    bool redraw_ = false;
    bool closeRequested_ = false;
    bool dragging_ = false;
    int pagesShown_ = 0;
    bool fromChoice_ = false;
    std::optional<SaveStateRecord> live_;
    std::uint32_t voiceAt_ = 0;
    int nextVoice_ = 0;
    bool voicesDone_ = true;
    std::function<void(int)> returnListener_;

    // The gauge.
    Surface gauge_;
    Surface knob_;
    Surface gaugeWork_;
    Layer gaugeLayer_;
};

} // namespace quilla
