#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace quilla {

// The voice-owner codes of the game: the first two letters of each
// character's voice file names, plus "ot" for every other speaker. They are
// game data; the demo game's voices are named after them.
inline constexpr std::array<std::string_view, 7> kVoiceOwnerCodes = {"or", "to", "sa", "li", "fe", "mi", "ot"};

// The player's settings, kept in "sysparams.txt" in the save directory: one
// "key<TAB>value" line each, CR LF line ends, in key order. Unknown keys are
// kept and written back. Strings are Shift-JIS bytes.
class SystemParams {
public:
    SystemParams() { load(); }
    explicit SystemParams(std::filesystem::path file);

    void setPath(std::filesystem::path file) { path_ = std::move(file); }
    const std::filesystem::path& path() const { return path_; }

    // Reads the file (a missing or unreadable one leaves the store as it is),
    // then every setting from the store or its default. Always succeeds.
    bool load();
    // Writes every setting into the store, then the store to the file through
    // a temporary file and a rename. False when the write failed.
    [[nodiscard]] bool save();

    int messageSpeedTBR() const { return messageSpeedTBR_; }
    void setMessageSpeedTBR(int v) { messageSpeedTBR_ = v; }
    int messageSpeedRead() const { return messageSpeedRead_; }
    void setMessageSpeedRead(int v) { messageSpeedRead_ = v; }
    int messageSpeedAutoPlay() const { return messageSpeedAutoPlay_; }
    void setMessageSpeedAutoPlay(int v) { messageSpeedAutoPlay_ = v; }
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string v) { fontName_ = std::move(v); }
    bool playMode() const { return playMode_; }
    void setPlayMode(bool v) { playMode_ = v; }
    // 0 window, 1 full screen. The setter saves at once.
    int screenMode() const { return screenMode_; }
    bool setScreenMode(int v);
    bool screenEffect() const { return screenEffect_; }
    void setScreenEffect(bool v) { screenEffect_ = v; }
    bool animation() const { return animation_; }
    void setAnimation(bool v) { animation_ = v; }
    bool shadow() const { return shadow_; }
    void setShadow(bool v) { shadow_ = v; }
    bool skipShowing() const { return skipShowing_; }
    void setSkipShowing(bool v) { skipShowing_ = v; }
    bool backlogVoicePlayback() const { return backlogVoicePlayback_; }
    void setBacklogVoicePlayback(bool v) { backlogVoicePlayback_ = v; }
    bool stopVoiceAtNext() const { return stopVoiceAtNext_; }
    void setStopVoiceAtNext(bool v) { stopVoiceAtNext_ = v; }
    bool progressInBackground() const { return progressInBackground_; }
    void setProgressInBackground(bool v) { progressInBackground_ = v; }
    int volumeBGM() const { return volumeBGM_; }
    void setVolumeBGM(int v) { volumeBGM_ = v; }
    int volumeVoice() const { return volumeVoice_; }
    void setVolumeVoice(int v) { volumeVoice_ = v; }
    int volumeSE() const { return volumeSE_; }
    void setVolumeSE(int v) { volumeSE_ = v; }
    bool muteBGM() const { return muteBGM_; }
    void setMuteBGM(bool v) { muteBGM_ = v; }
    bool muteVoice() const { return muteVoice_; }
    void setMuteVoice(bool v) { muteVoice_ = v; }
    bool muteSE() const { return muteSE_; }
    void setMuteSE(bool v) { muteSE_ = v; }

    // Voice switch of a voice-owner code; an unknown code reads and writes "ot".
    bool voiceEnabled(std::string_view code) const;
    void setVoiceEnabled(std::string_view code, bool on);

    // The next quick-save number, 1 to 9 (anything else reads as 1).
    int quickSaveFileNumber() const;
    // Advances 1..9 cyclically and saves.
    void advanceQuickSaveFileNumber();
    int lastSavePageNumber() const { return lastSavePageNumber_; }
    // Saves at once.
    bool setLastSavePageNumber(int v);

    int fullScreenMode() const { return fullScreenMode_; }
    bool setWindowPriority() const { return setWindowPriority_; }
    int autoSaveCycle() const { return autoSaveCycle_; }
    int autoSaveBacklogLimit() const { return autoSaveBacklogLimit_; }
    int bgCacheCount() const { return bgCacheCount_; }
    int stCacheCount() const { return stCacheCount_; }
    int effectDrawInterval() const { return effectDrawInterval_; }
    int transitionDrawInterval() const { return transitionDrawInterval_; }
    int scrollDrawInterval() const { return scrollDrawInterval_; }
    int shakeDrawInterval() const { return shakeDrawInterval_; }
    // The fixed colour the message window uses.
    static constexpr unsigned messageWindowColour() { return 0xFF7799FFu; }
    bool joystickUsage() const { return joystickUsage_; }
    bool bltOnce() const { return bltOnce_; }
    bool cursorControl() const { return cursorControl_; }
    bool cls() const { return cls_; }
    // Additions for players: nearest-pixel scaling at whole factors instead
    // of smooth scaling, and full screen at the desktop's own resolution
    // even when "fullScreenMode" names a display mode. Both off by default.
    bool sharpScaling() const { return sharpScaling_; }
    bool desktopFullScreen() const { return desktopFullScreen_; }
    void setCls(bool v) { cls_ = v; }
    // Every message shown is also put on the clipboard (for screen readers
    // and dictionary tools that watch it). Off unless the file says so.
    bool copyTextToClipboard() const { return copyTextToClipboard_; }
    void setCopyTextToClipboard(bool v) { copyTextToClipboard_ = v; }
    // Game controllers give input. On unless the file turns it off: a pad
    // changes nothing until one is plugged in.
    bool gamepad() const { return gamepad_; }
    // A badge in the picture's corner says "AUTO" or "SKIP" while the game
    // plays by itself. On unless the file turns it off.
    bool showPlayMode() const { return showPlayMode_; }
    void setShowPlayMode(bool v) { showPlayMode_ = v; }
    // The game is read aloud (messages, choices, what the pointer or the
    // keyboard focus is on, questions) through the desktop's synthesiser.
    // Off unless turned on; the setter (the V key's) saves at once.
    bool selfVoicing() const { return selfVoicing_; }
    bool setSelfVoicing(bool v);

    // The raw store, for tools that show the file.
    const std::map<std::string, std::string>& store() const { return store_; }

    // Parses file bytes into a store: lines end at LF (a CR before it is
    // dropped), split at the first tab; lines without a tab and an
    // unterminated last line are ignored.
    static void parse(std::string_view bytes, std::map<std::string, std::string>& into);

private:
    int readInt(const char* key, int fallback) const;
    bool readBool(const char* key, bool fallback) const { return readInt(key, fallback ? 1 : 0) != 0; }
    std::string_view voiceKey(std::string_view code) const;
    void storeAll();

    std::filesystem::path path_;
    std::map<std::string, std::string> store_;

    int messageSpeedTBR_ = 50;
    int messageSpeedRead_ = 50;
    int messageSpeedAutoPlay_ = 50;
    std::string fontName_;
    bool playMode_ = true;
    int screenMode_ = 0;
    bool screenEffect_ = true;
    bool animation_ = true;
    bool shadow_ = true;
    bool skipShowing_ = true;
    bool backlogVoicePlayback_ = true;
    bool stopVoiceAtNext_ = false;
    bool progressInBackground_ = false;
    int volumeBGM_ = 100;
    int volumeVoice_ = 100;
    int volumeSE_ = 100;
    bool muteBGM_ = false;
    bool muteVoice_ = false;
    bool muteSE_ = false;
    int quickSaveFileNumber_ = 1;
    int lastSavePageNumber_ = 0;
    int fullScreenMode_ = -1;
    bool setWindowPriority_ = false;
    int autoSaveCycle_ = 200;
    int autoSaveBacklogLimit_ = 100;
    int bgCacheCount_ = 3;
    int stCacheCount_ = 10;
    int effectDrawInterval_ = 10;
    int transitionDrawInterval_ = 5;
    int scrollDrawInterval_ = 2;
    int shakeDrawInterval_ = 3;
    bool joystickUsage_ = true;
    bool bltOnce_ = true;
    bool cursorControl_ = false;
    bool cls_ = true;
    bool copyTextToClipboard_ = false;
    bool sharpScaling_ = false;
    bool desktopFullScreen_ = false;
    bool gamepad_ = true;
    bool showPlayMode_ = true;
    bool selfVoicing_ = false;
    std::map<std::string, bool, std::less<>> voices_;
};

} // namespace quilla
