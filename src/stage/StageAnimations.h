#pragma once

#include "stage/Animation.h"
#include "stage/EyeAnimation.h"
#include "stage/MouthAnimation.h"
#include "stage/PictureSource.h"
#include "stage/SequenceAnimation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace quilla {

struct AnimationFile;
class LayerList;
class Random;

// What loading the animations of one picture needs to know about it.
struct AnimationLoad {
    std::string pictureName;
    PictureKind kind = PictureKind::Background;
    int x = 0; // the picture's place on the screen
    int y = 0;
    const Surface* overlay = nullptr;
    const Surface* screen = nullptr;
    int hue = 0, saturation = 0, value = 0;
    int depth = animationDepth::kStage;
};

// The animated parts of one composition's pictures: their frames, and the
// eye, mouth and sequence animations made from them. Animations are keyed by
// picture and part, so two pictures with a part of the same name each keep
// their own.
class StageAnimations {
  public:
    using Key = std::pair<std::string, std::string>; // picture, part
    // Animation files longer than this are taken as damaged.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    StageAnimations(LayerList* layers, Random* random, int defaultEyeSequence)
        : layers_(layers), random_(random), defaultEyeSequence_(defaultEyeSequence) {}
    ~StageAnimations() { release(); }
    StageAnimations(const StageAnimations&) = delete;
    StageAnimations& operator=(const StageAnimations&) = delete;

    // Reads the animation file beside `load.pictureName` from `source`. False
    // for a name without "." or a damaged file (entries before the damage
    // stay); true when the file was read or does not exist.
    [[nodiscard]] bool load(PictureSource& source, const AnimationLoad& load);
    // Takes the entries of a parsed file, as load() does after reading.
    void addEntries(const AnimationLoad& load, AnimationFile& file);

    void startAll(std::uint32_t now);
    // One pass: blinks, lips (for the speaker's parts) and sequences.
    void update(std::uint32_t now, const VoiceLevel& voice, std::string_view speaker);
    // Scroll offsets: the animations of picture `picture`, and those on
    // foreground layer `depth`.
    void setBgOffset(std::string_view picture, int x, int y);
    void setFgOffset(int depth, int x, int y);
    // Paints the shown frames of layers at `depth` into `dest`, which lies on
    // the screen at (originX, originY).
    void paintInto(Surface& dest, int depth, int originX = 0, int originY = 0) const;
    // Deletes every animation and frame.
    void release();

    // Ticks from `now` until an update can change a frame: the blinks and
    // sequences by their own clocks, the lips at every tick while a voice
    // plays or a mouth is still open.
    RestTicks restTicks(std::uint32_t now, bool voicePlaying) const;
    bool anySequenceRunning() const;
    // Shuts every mouth at once (the voice was stopped).
    void closeMouths();
    bool empty() const { return eyes_.empty() && mouths_.empty() && sequences_.empty(); }
    const std::set<std::string, std::less<>>& parts() const { return parts_; }
    EyeAnimation* eye(const Key& key) const;
    MouthAnimation* mouth(const Key& key) const;
    SequenceAnimation* sequence(const Key& key) const;
    const AnimationFrame* frame(std::string_view picture, std::string_view header) const;

  private:
    void forEach(const std::function<void(Animation&)>& fn) const;

    LayerList* layers_;
    Random* random_;
    int defaultEyeSequence_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<AnimationFrame>> frames_;
    std::map<Key, std::unique_ptr<EyeAnimation>> eyes_;
    std::map<Key, std::unique_ptr<MouthAnimation>> mouths_;
    std::map<Key, std::unique_ptr<SequenceAnimation>> sequences_;
    std::set<std::string, std::less<>> parts_;
    int lastSample_ = -1;
};

} // namespace quilla
