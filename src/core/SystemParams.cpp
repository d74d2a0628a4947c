/*
 * Moves the player's settings between typed fields, a string store and a text file. Loading parses
 * the file into the store and then sets every field from it; saving copies every field back into
 * the store and writes the whole store out. The store sits in between so that keys without a field
 * survive a round trip. Plain setters change only their field, so their values reach the disk with
 * the next save, whichever setter triggers it.
 */
#include "core/SystemParams.h"

#include "util/AtomicFile.h"
#include "util/Numbers.h"
#include "util/ShiftJis.h"

#include <cstdio>

namespace quilla {

namespace {
// Must stay one of kVoiceOwnerCodes, because the voice map is seeded from that list and unknown
// codes are redirected to this entry.
constexpr std::string_view kOtherSpeaker = "ot";
}

// The codes go in before load(), whose last loop reads switches only for codes already in the map.
SystemParams::SystemParams(std::filesystem::path file) : path_(std::move(file)) {
    for (auto code : kVoiceOwnerCodes)
        voices_.emplace(std::string(code), true);
    load();
}

// A repeated key keeps its last value, and entries already in `into` stay unless the bytes name
// them again. From "volumeBGM<TAB>80", CR LF, "mute" it takes volumeBGM = "80" and drops "mute",
// which has no line end.
void SystemParams::parse(std::string_view bytes, std::map<std::string, std::string>& into) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            break; // an unterminated last line is not taken
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        // Only the first tab separates, so a value may itself contain tabs.
        into[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
}

// The fallback covers an absent key only; a key present with an empty value still goes through
// asciiToInt.
int SystemParams::readInt(const char* key, int fallback) const {
    auto it = store_.find(key);
    return it == store_.end() ? fallback : asciiToInt(it->second);
}

// The store is not cleared first, so keys missing from the file keep their earlier values. Fields
// are all set again, which discards changes not yet saved.
bool SystemParams::load() {
    // The default constructor calls load() directly, so the voice codes may still need seeding
    // here.
    if (voices_.empty())
        for (auto code : kVoiceOwnerCodes)
            voices_.emplace(std::string(code), true);
    std::string bytes;
    if (!path_.empty() && readWholeFile(path_, bytes))
        parse(bytes, store_);

    // These fallbacks decide the defaults: both constructors call load(), which overrides the
    // initialisers in the header. Change a default in both places.
    messageSpeedTBR_ = readInt("messageSpeedTBR", 50);
    messageSpeedRead_ = readInt("messageSpeedRead", 50);
    messageSpeedAutoPlay_ = readInt("messageSpeedAutoPlay", 50);
    auto font = store_.find("fontname");
    // The store holds Shift-JIS, so the built-in name is converted to match what a file would
    // supply.
    fontName_ = font != store_.end() ? font->second : sjis::fromUtf8("ＭＳ Ｐゴシック");
    playMode_ = readBool("playMode", true);
    // Any non-zero value means full screen, as for every switch.
    screenMode_ = readBool("screenMode", false) ? 1 : 0;
    screenEffect_ = readBool("screenEffect", true);
    animation_ = readBool("animation", true);
    shadow_ = readBool("shadow", true);
    skipShowing_ = readBool("skipShowing", true);
    backlogVoicePlayback_ = readBool("backlogVoicePlayback", true);
    stopVoiceAtNext_ = readBool("stopVoiceAtNext", false);
    progressInBackground_ = readBool("progressInBackground", false);
    volumeBGM_ = readInt("volumeBGM", 100);
    volumeVoice_ = readInt("volumeVoice", 100);
    volumeSE_ = readInt("volumeSE", 100);
    muteBGM_ = readBool("muteBGM", false);
    muteVoice_ = readBool("muteVoice", false);
    muteSE_ = readBool("muteSE", false);
    quickSaveFileNumber_ = readInt("quickSaveFileNumber", 1);
    lastSavePageNumber_ = readInt("lastSavePageNumber", 0);
    fullScreenMode_ = readInt("fullScreenMode", -1);
    setWindowPriority_ = readBool("setWindowPriority", false);
    autoSaveCycle_ = readInt("autoSaveCycle", 200);
    autoSaveBacklogLimit_ = readInt("autoSaveBacklogLimit", 100);
    bgCacheCount_ = readInt("bgCacheCount", 3);
    stCacheCount_ = readInt("stCacheCount", 10);
    effectDrawInterval_ = readInt("effectDrawInterval", 10);
    transitionDrawInterval_ = readInt("transitionDrawInterval", 5);
    scrollDrawInterval_ = readInt("scrollDrawInterval", 2);
    shakeDrawInterval_ = readInt("shakeDrawInterval", 3);
    joystickUsage_ = readBool("joystickUsage", true);
    bltOnce_ = readBool("bltOnce", true);
    cursorControl_ = readBool("cursorControl", false);
    cls_ = readBool("cls", true);
    copyTextToClipboard_ = readBool("copyTextToClipboard", false);
    sharpScaling_ = readBool("sharpScaling", false);
    desktopFullScreen_ = readBool("desktopFullScreen", false);
    gamepad_ = readBool("gamepad", true);
    showPlayMode_ = readBool("showPlayMode", true);
    selfVoicing_ = readBool("selfVoicing", false);
    // Each voice switch is stored under its bare code, such as "or", in the same key space as the
    // other settings.
    for (auto& [code, on] : voices_)
        on = readBool(code.c_str(), true);
    return true;
}

// Each key must be spelled as in load(), or the setting falls back to its default at the next
// start.
void SystemParams::storeAll() {
    auto putInt = [this](const char* key, int v) { store_[key] = std::to_string(v); };
    auto putBool = [this](const char* key, bool v) { store_[key] = v ? "1" : "0"; };
    putInt("messageSpeedTBR", messageSpeedTBR_);
    putInt("messageSpeedRead", messageSpeedRead_);
    putInt("messageSpeedAutoPlay", messageSpeedAutoPlay_);
    store_["fontname"] = fontName_;
    putBool("playMode", playMode_);
    putInt("screenMode", screenMode_);
    putBool("screenEffect", screenEffect_);
    putBool("animation", animation_);
    putBool("shadow", shadow_);
    putBool("skipShowing", skipShowing_);
    putBool("backlogVoicePlayback", backlogVoicePlayback_);
    putBool("stopVoiceAtNext", stopVoiceAtNext_);
    putBool("progressInBackground", progressInBackground_);
    putInt("volumeBGM", volumeBGM_);
    putInt("volumeVoice", volumeVoice_);
    putInt("volumeSE", volumeSE_);
    putBool("muteBGM", muteBGM_);
    putBool("muteVoice", muteVoice_);
    putBool("muteSE", muteSE_);
    putInt("quickSaveFileNumber", quickSaveFileNumber_);
    putInt("lastSavePageNumber", lastSavePageNumber_);
    putInt("fullScreenMode", fullScreenMode_);
    putBool("setWindowPriority", setWindowPriority_);
    putInt("autoSaveCycle", autoSaveCycle_);
    putInt("autoSaveBacklogLimit", autoSaveBacklogLimit_);
    putInt("bgCacheCount", bgCacheCount_);
    putInt("stCacheCount", stCacheCount_);
    putInt("effectDrawInterval", effectDrawInterval_);
    putInt("transitionDrawInterval", transitionDrawInterval_);
    putInt("scrollDrawInterval", scrollDrawInterval_);
    putInt("shakeDrawInterval", shakeDrawInterval_);
    putBool("joystickUsage", joystickUsage_);
    putBool("bltOnce", bltOnce_);
    putBool("cursorControl", cursorControl_);
    putBool("cls", cls_);
    putBool("copyTextToClipboard", copyTextToClipboard_);
    putBool("sharpScaling", sharpScaling_);
    putBool("desktopFullScreen", desktopFullScreen_);
    putBool("gamepad", gamepad_);
    putBool("showPlayMode", showPlayMode_);
    putBool("selfVoicing", selfVoicing_);
    for (const auto& [code, on] : voices_)
        putBool(code.c_str(), on);
}

// The fields must be copied first, since the setters leave the store untouched. If the write
// fails, the fields and the store still hold the new values.
bool SystemParams::save() {
    storeAll();
    std::string bytes;
    for (const auto& [key, value] : store_) {
        bytes += key;
        bytes += '\t';
        bytes += value;
        // The last line needs its line end too, because parse() ignores an unterminated one.
        bytes += "\r\n";
    }
    return writeFileAtomically(path_, bytes);
}

bool SystemParams::setScreenMode(int v) {
    screenMode_ = v != 0 ? 1 : 0;
    return save();
}

bool SystemParams::setSelfVoicing(bool v) {
    selfVoicing_ = v;
    return save();
}

// The returned view points into a map key or the constant, so it stays valid while the map keeps
// that entry.
std::string_view SystemParams::voiceKey(std::string_view code) const {
    auto it = voices_.find(code);
    return it == voices_.end() ? kOtherSpeaker : std::string_view(it->first);
}

bool SystemParams::voiceEnabled(std::string_view code) const {
    auto it = voices_.find(voiceKey(code));
    return it == voices_.end() || it->second;
}

// An unknown code changes the shared "ot" switch rather than adding an entry, so it affects every
// other unlisted speaker. Nothing is written until a save.
void SystemParams::setVoiceEnabled(std::string_view code, bool on) {
    voices_[std::string(voiceKey(code))] = on;
}

int SystemParams::quickSaveFileNumber() const {
    return quickSaveFileNumber_ >= 1 && quickSaveFileNumber_ <= 9 ? quickSaveFileNumber_ : 1;
}

void SystemParams::advanceQuickSaveFileNumber() {
    // Starts from the range-checked number: 3 gives 4, 9 gives 10 % 10 = 0 and so 1, and a stored
    // 12 reads as 1 and gives 2.
    int n = (quickSaveFileNumber() + 1) % 10;
    quickSaveFileNumber_ = n == 0 ? 1 : n;
    (void)save();
}

bool SystemParams::setLastSavePageNumber(int v) {
    lastSavePageNumber_ = v;
    return save();
}

} // namespace quilla
