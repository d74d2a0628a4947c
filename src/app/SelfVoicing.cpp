/*
 * Speech is produced on two paths that meet in `say()`: the game reports messages, backlog
 * entries, choices and pointed-at items through the ReadAloud calls, while `watch()` polls the
 * question box, context menu, overlay and scene widgets once per pass and reads what has changed.
 * `current_` holds what was last read as pointed at and is shared by both paths; `watched_`
 * belongs to the polling alone, so each can change without the other losing its place. Names of
 * focused things travel as Shift-JIS, with the words kept here as UTF-8 converted on the way in,
 * and `sayShiftJis()` turns them back into UTF-8 just before they are spoken.
 */
#include "app/SelfVoicing.h"

#include "app/PopupMenu.h"
#include "app/QuestionBox.h"
#include "app/WindowHandler.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/widget/WidgetGroup.h"
#include "menus/ConfigScreen.h"
#include "menus/SaveLoadScreen.h"
#include "platform/SpeechOutput.h"
#include "text/ChoiceList.h"
#include "text/MessageTranscript.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace quilla {

namespace {

// The picture buttons carry their words in their pictures; these are the
// words read for them, by scene (empty: any scene) and widget name.
struct ButtonWords {
    std::string_view scene;
    std::string_view widget;
    std::string_view words; // UTF-8
};
// `widgetName()` takes the first row that matches, so the row with the empty scene must stay
// behind the specific ones: "Exit" on the title screen finds "ゲーム終了" first and only elsewhere
// falls through to "戻る".
constexpr std::array kButtonWords{
    ButtonWords{"title", "NewGame", "はじめから"},
    ButtonWords{"title", "LoadGame", "つづきから"},
    ButtonWords{"title", "System", "システム設定"},
    ButtonWords{"title", "Memories", "思い出"},
    ButtonWords{"title", "Exit", "ゲーム終了"},
    ButtonWords{"game", "button00", "ロード"},
    ButtonWords{"game", "button01", "セーブ"},
    ButtonWords{"game", "button02", "バックログ"},
    ButtonWords{"game", "button03", "オートプレイ"},
    ButtonWords{"game", "button04", "システム設定"},
    ButtonWords{"extrasMenu", "CGViewer", "CGギャラリー"},
    ButtonWords{"extrasMenu", "Event", "イベント"},
    ButtonWords{"gallery", "Back", "前のページ"},
    ButtonWords{"gallery", "Next", "次のページ"},
    ButtonWords{"musicRoom", "Prev", "前の曲"},
    ButtonWords{"musicRoom", "Play", "再生"},
    ButtonWords{"musicRoom", "Next", "次の曲"},
    ButtonWords{"musicRoom", "Stop", "停止"},
    ButtonWords{"", "Exit", "戻る"},
};

// A menu item as read: its text without the mnemonic's "(&X)", and its state.
std::string menuItemWords(const MenuItem& item) {
    // The text is Shift-JIS, yet testing single bytes works: space and both parentheses lie below
    // 0x40 and so cannot be the second byte of a two-byte character. The size check comes first
    // because the test looks four bytes back from the end.
    std::string text = item.displayText();
    // "オートプレイ (A)": the letter is for the keyboard, not for reading.
    if (text.size() >= 4 && text.back() == ')' && text[text.size() - 4] == ' ' &&
        text[text.size() - 3] == '(')
        text.resize(text.size() - 4);
    if (item.checked()) text += sjis::fromUtf8(" オン");
    if (item.grayed()) text += sjis::fromUtf8(" 使用不可");
    return text;
}

// A control of the configuration screen as read: what it sets and the value
// it has now, so that a click that changes the value is read again.
std::string configWords(const ConfigScreen& screen, const SystemParams& s) {
    namespace code = config::code;
    // Built in UTF-8 and converted once at the end. A code without a case leaves the words empty,
    // and `watch()` then says nothing for it.
    const int c = screen.hovered();
    auto onOff = [](bool on) { return std::string(on ? " オン" : " オフ"); };
    // Unlike `onOff`, this adds nothing when false: it serves pairs of which one is picked, such
    // as auto play and skip, which are the two values of the single setting `playMode()`.
    auto chosen = [](bool on) { return std::string(on ? " 選択中" : ""); };
    std::string words;
    switch (c) {
    case code::kSpeedUnread:
        words = "未読文章の表示速度 " + std::to_string(s.messageSpeedTBR());
        break;
    case code::kSpeedRead:
        words = "既読文章の表示速度 " + std::to_string(s.messageSpeedRead());
        break;
    case code::kSpeedAutoPlay:
        words = "オートプレイの速度 " + std::to_string(s.messageSpeedAutoPlay());
        break;
    case code::kPreviousFont:
        words = "前のフォント";
        break;
    case code::kNextFont:
        words = "次のフォント";
        break;
    case code::kAutoPlay:
        words = "オートプレイ" + chosen(s.playMode());
        break;
    case code::kSkip:
        words = "スキップ" + chosen(!s.playMode());
        break;
    case code::kFullScreen:
        // The screen mode comes from the configuration screen's own choice, not from the settings
        // as the other values do.
        words = "フルスクリーン" + chosen(screen.screenChoice() == 1);
        break;
    case code::kWindow:
        words = "ウィンドウ" + chosen(screen.screenChoice() == 0);
        break;
    case code::kScreenEffect:
        words = "画面効果" + onOff(s.screenEffect());
        break;
    case code::kAnimation:
        words = "アニメーション" + onOff(s.animation());
        break;
    case code::kShadow:
        words = "文字の影" + onOff(s.shadow());
        break;
    case code::kSkipShowing:
        words = "スキップ中の立ち絵" + onOff(s.skipShowing());
        break;
    case code::kBacklogVoice:
        words = "バックログの音声" + onOff(s.backlogVoicePlayback());
        break;
    case code::kStopVoiceAtNext:
        words = "次へ進むと音声を止める" + onOff(s.stopVoiceAtNext());
        break;
    case code::kProgressInBackground:
        words = "裏でも進める" + onOff(s.progressInBackground());
        break;
    case code::kVolumeBGM:
        words = "音楽の音量 " + std::to_string(s.volumeBGM());
        break;
    case code::kVolumeVoice:
        words = "音声の音量 " + std::to_string(s.volumeVoice());
        break;
    case code::kVolumeSE:
        words = "効果音の音量 " + std::to_string(s.volumeSE());
        break;
    case code::kMuteBGM:
        words = "音楽の消音" + onOff(s.muteBGM());
        break;
    case code::kMuteVoice:
        words = "音声の消音" + onOff(s.muteVoice());
        break;
    case code::kMuteSE:
        words = "効果音の消音" + onOff(s.muteSE());
        break;
    case code::kTestBGM:
        words = "音楽の試聴";
        break;
    case code::kTestVoice:
        words = "音声の試聴";
        break;
    case code::kTestSE:
        words = "効果音の試聴";
        break;
    case code::kOk:
        words = "OK";
        break;
    case code::kCancel:
        words = "キャンセル";
        break;
    default:
        if (c >= code::kFirstVoiceSwitch && c <= code::kLastVoiceSwitch) {
            // The switch codes run without gaps in the order of `kVoiceOwnerCodes`, so the
            // distance from the first code is the table index. The number read aloud is one
            // higher: the first switch has index 0 and is read as "ボイス 1". The last one stands for
            // the remaining voices and gets no number.
            const std::string_view voice =
                kVoiceOwnerCodes[static_cast<std::size_t>(c - code::kFirstVoiceSwitch)];
            words = (c == code::kLastVoiceSwitch
                         ? std::string("その他のボイス")
                         : "ボイス " + std::to_string(c - code::kFirstVoiceSwitch + 1)) +
                    onOff(s.voiceEnabled(voice));
        }
        break;
    }
    return sjis::fromUtf8(words);
}

// The slot the save or load screen has selected: which save it is, and its
// comment or that it is empty.
std::string slotWords(const SaveLoadScreen& screen) {
    // The caller must have checked that a slot is selected; a negative index would give a wrong
    // slot number here. `selected()` counts within the page, while the number spoken counts over
    // all pages: 0 is the auto save, 1 to 9 are quick saves, and from 10 on the number is read as
    // it is.
    const int i = screen.selected();
    const int slot = screen.page() * kSlotsPerPage + i;
    const std::string which = slot == 0   ? "オートセーブ"
                              : slot < 10 ? "クイックセーブ " + std::to_string(slot)
                                          : "セーブ " + std::to_string(slot);
    return sjis::fromUtf8(which + " ") +
           (screen.slotUsed(i) ? screen.slotComment(i) : sjis::fromUtf8("空き"));
}

// Returns UTF-8, which the caller converts. Ok leaves the switch to share the final return, so
// each path yields a word.
const char* buttonWords(platform::MessageBoxAnswer answer) {
    switch (answer) {
    case platform::MessageBoxAnswer::Yes:
        return "はい";
    case platform::MessageBoxAnswer::No:
        return "いいえ";
    case platform::MessageBoxAnswer::Ok:
        break;
    }
    return "OK";
}

} // namespace

SelfVoicing::SelfVoicing(platform::SpeechOutput& speech, SystemParams& settings, Trace& trace)
    : speech_(speech), settings_(settings), trace_(trace) {}

SelfVoicing::~SelfVoicing() = default;

// The setting alone is not enough: it stays on when no synthesiser could be reached, and then
// nothing may be queued or remembered as read.
bool SelfVoicing::active() const {
    return settings_.selfVoicing() && speech_.isOpen();
}

// Does nothing when already connected, so it can be called at each switch-on. A failure is
// reported here, and callers need not report it again.
bool SelfVoicing::connect() {
    if (speech_.isOpen()) return true;
    std::string why;
    if (speech_.open(why)) return true;
    tell("cannot read the game aloud (" + why + "); playing on without speech");
    return false;
}

void SelfVoicing::tell(const std::string& line) {
    // One line where the player who asked for speech looks, whether or not
    // a trace is kept.
    std::fprintf(stderr, "quilla: %s\n", line.c_str());
    if (trace_.enabled()) trace_.error(line);
}

void SelfVoicing::start() {
    if (settings_.selfVoicing()) (void)connect();
}

void SelfVoicing::toggle() {
    const bool on = !settings_.selfVoicing();
    // A settings file that cannot be written keeps the change for this run.
    (void)settings_.setSelfVoicing(on);
    // Only switching on needs a connection. Switching off goes on to speak its news, which works
    // although `active()` is already false, because `say()` asks only whether the speech output is
    // open.
    if (on && !connect()) return;
    // What the pointer is on now is taken as read, so that it does not cut
    // off the news.
    adoptFocus_ = true;
    say(on ? "音声読み上げ オン" : "音声読み上げ オフ", Queue::Interrupt);
}

void SelfVoicing::say(const std::string& utf8, Queue queue) {
    if (!speech_.isOpen() || utf8.empty()) return;
    // `speaking_` is not cleared when a text ends by itself, so this may stop an output that is
    // already silent; it only spares the call when nothing was sent since the last stop.
    if (queue == Queue::Interrupt && speaking_) speech_.stop();
    std::string why;
    if (speech_.speak(utf8, why)) {
        speaking_ = true;
        return;
    }
    speaking_ = false;
    tell("the game is no longer read aloud (" + why + ")");
}

void SelfVoicing::sayShiftJis(std::string_view sjis, Queue queue) {
    say(sjis::toUtf8(sjis), queue);
}

void SelfVoicing::messageShown(std::string_view speaker, std::string_view text, MessagePace pace) {
    if (!active()) return;
    // A new message means the choices are over, even when it is skipped past, so this comes before
    // the test of the pace. Otherwise a later choice widget could be given an old label.
    choices_.clear();
    if (pace == MessagePace::Skipping) {
        if (speaking_) speech_.stop();
        speaking_ = false;
        return;
    }
    // The words of the text output, the lines run together.
    say(transcribeMessage(speaker, text).joined(" "), Queue::Interrupt);
}

void SelfVoicing::backlogShown(std::string_view speaker, std::string_view text) {
    if (active()) say(transcribeMessage(speaker, text).joined(" "), Queue::Interrupt);
}

void SelfVoicing::choicesShown(const std::vector<std::string>& labels) {
    if (!active()) return;
    choices_ = labels;
    // Each label is queued behind the message that led to the choice and behind the labels before
    // it. The list is also kept, so that `widgetName()` can find a label again by its number.
    for (const std::string& label : labels)
        sayShiftJis(label, Queue::After);
    adoptFocus_ = true;
}

void SelfVoicing::point(Focus focus, std::string_view name, Queue queue) {
    // The same thing again says nothing; a new thing at the address of one
    // gone has a name of its own.
    if (focus == current_ && name == currentName_) return;
    // Recorded even when the name is empty, in which case `say()` drops the text and the running
    // speech is not cut off.
    current_ = focus;
    currentName_ = std::string(name);
    sayShiftJis(name, queue);
}

void SelfVoicing::pointed(const void* owner, int index, std::string_view name) {
    if (active()) point({owner, index}, name, Queue::Interrupt);
}

void SelfVoicing::pointedAway(const void* owner, int index) {
    // Only the thing still held as current is cleared. When the pointer has already moved on and
    // the new item was reported first, a late call for the old one changes nothing. Once cleared,
    // coming back to the same item reads it again.
    if (current_ == Focus{owner, index}) current_ = {};
}

std::string SelfVoicing::widgetName(std::string_view scene, const Widget& widget) const {
    std::string_view name = widget.Name();
    if (scene == "game" &&
        name.substr(0, ChoiceList::kNamePrefix.size()) == ChoiceList::kNamePrefix) {
        // What follows the prefix must be a whole decimal number that indexes `choices_`: "2"
        // gives the third label, while "2x" or a number past the end gives no name. Such a widget
        // never reaches the button table below.
        name.remove_prefix(ChoiceList::kNamePrefix.size());
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
        if (error == std::errc() && end == name.data() + name.size() && index < choices_.size())
            return choices_[index];
        return {};
    }
    for (const ButtonWords& words : kButtonWords)
        if ((words.scene.empty() || words.scene == scene) && words.widget == name)
            return sjis::fromUtf8(std::string(words.words) +
                                  (widget.IsEnabled() ? "" : " 使用不可"));
    return {};
}

void SelfVoicing::watch(WindowHandler& window, SceneManager& scenes) {
    if (!active()) return;
    Focus now;
    std::string name;
    const QuestionBox* box = window.questions().current();
    const std::uint64_t shown = window.questions().shownCount();
    // A box is recognised as new by the running count, not by its address, since a later box may
    // be created where an earlier one stood.
    const bool newBox = box && shown != boxesShown_;
    boxesShown_ = shown;
    // The branches go from the topmost thing down, and only the first one present is asked. If it
    // has nothing in focus, `now` stays empty and what lies beneath is not read instead.
    if (box) {
        if (box->focused() >= 0 && box->focused() < box->buttonCount()) {
            now = {box, box->focused()};
            name = sjis::fromUtf8(buttonWords(box->buttonAnswer(box->focused())));
        }
    } else if (const PopupMenu* popup = window.popup()) {
        // The deepest panel with a lit row: a submenu's parent row stays lit
        // while the pointer is in the submenu.
        for (int level = popup->depth() - 1; level >= 0; --level) {
            const int row = popup->highlighted(level);
            if (row < 0) continue;
            const MenuList& list = popup->panelList(level);
            now = {&list, row};
            name = menuItemWords(list.item(row));
            break;
        }
    } else if (const Overlay* overlay = scenes.overlay()) {
        // The screen over the game; the game's own widgets are not in play.
        if (const auto* config = dynamic_cast<const ConfigScreen*>(overlay);
            config && config->hovered() != config::code::kNone) {
            now = {config, config->hovered()};
            name = configWords(*config, settings_);
        } else if (const auto* saves = dynamic_cast<const SaveLoadScreen*>(overlay);
                   saves && saves->selected() >= 0 && !saves->commentDialogOpen()) {
            // The page is part of the index, so turning the page under an unmoved selection counts
            // as a new focus and the slot is read.
            now = {saves, saves->page() * kSlotsPerPage + saves->selected()};
            name = slotWords(*saves);
        }
    } else if (Scene* scene = scenes.current()) {
        if (WidgetGroup* group = scene->widgets())
            if (const Widget* widget = group->Focus()) {
                now = {widget, 0};
                name = widgetName(scene->typeName(), *widget);
            }
    }
    // Handled before `adoptFocus_`, so a question is read even right after choices appeared; the
    // flag then stays set for the next pass. `watched_` is set here too, or that pass would see
    // the button as a change.
    if (newBox) {
        // The question first, then the button Enter would take.
        std::string text;
        for (const std::string& line : box->lines())
            text += (text.empty() ? "" : " ") + line;
        sayShiftJis(text, Queue::Interrupt);
        watched_ = now;
        watchedName_ = name;
        point(now, name, Queue::After);
        return;
    }
    if (adoptFocus_) {
        adoptFocus_ = false;
        watched_ = current_ = now;
        watchedName_ = currentName_ = name;
        return;
    }
    // The name is compared as well as the place: a volume going from 50 to 60 under a resting
    // pointer keeps its focus but changes its words, and is read again.
    if (now == watched_ && name == watchedName_) return;
    // Forgetting the old focus lets it be read again when the pointer returns after resting on
    // nothing. Its owner may be destroyed by now, so the pointer may only be compared, never
    // followed.
    if (watched_.owner) pointedAway(watched_.owner, watched_.index);
    watched_ = now;
    watchedName_ = name;
    // Something without a name is remembered as watched but not spoken, and whatever is being said
    // continues.
    if (now.owner && !name.empty()) point(now, name, Queue::Interrupt);
}

} // namespace quilla
