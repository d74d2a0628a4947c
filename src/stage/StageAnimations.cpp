/*
 * Builds the moving parts of a stage's pictures from their animation files and steps them once per
 * pass. Loading parses a file, and its entries become frames, owned here, and eye, mouth or
 * sequence animations that point at those frames. After that, update drives eyes and sequences by
 * the clock and mouths by the voice, while the offset setters and painting pick animations by
 * picture or by layer depth. Because animations refer to frames by plain pointer, a frame has to
 * stay at its address until the animations are gone.
 */
#include "stage/StageAnimations.h"

#include "stage/AnimationFile.h"

#include <algorithm>

namespace quilla {

namespace {

// The first name matches as a prefix, so any longer kind that begins with it also counts as an
// eye; the other two must match exactly.
bool isEyeKind(std::string_view kind) {
    const auto& names = EyeAnimation::stateNames();
    // The open-eye entry may carry the blink sequence number after a blank.
    return kind.starts_with(names[0]) || kind == names[1] || kind == names[2];
}

bool isMouthKind(std::string_view kind) {
    for (const auto& name : MouthAnimation::stateNames())
        if (kind == name) return true;
    return false;
}

// The name a speaker text calls a part by: a leading lower-case letter of a
// longer name only tells apart parts of the same character.
std::string_view speakerNameOf(std::string_view part) {
    // "bAnna" gives "Anna", while a part named just "b" keeps its name, since stripping it would
    // leave nothing to match.
    if (part.size() > 1 && part[0] >= 'a' && part[0] <= 'z') part.remove_prefix(1);
    return part;
}

} // namespace

bool StageAnimations::load(PictureSource& source, const AnimationLoad& load) {
    const std::string fileName = animationFileName(load.pictureName);
    if (fileName.empty()) return false;
    FileBytes bytes = source.readFile(load.kind, fileName, kMaxFileSize);
    if (bytes.status == FileBytes::Status::Missing) return true;
    if (bytes.status == FileBytes::Status::Failed) return false;
    AnimationFile file = parseAnimationFile(bytes.bytes);
    // Entries are added before completeness is reported, so a false result can still leave usable
    // animations behind.
    addEntries(load, file);
    return file.complete;
}

// Uses up the file: pictures are moved out of the entries, so the same parsed file can't be added
// twice. Kinds are tested as eye first, then mouth, and whatever matches neither becomes a
// sequence.
void StageAnimations::addEntries(const AnimationLoad& load, AnimationFile& file) {
    for (AnimationEntry& entry : file.entries) {
        parts_.insert(entry.part);
        AnimationFrame* frame = nullptr;
        if (entry.picture) {
            Surface& picture = *entry.picture;
            picture.setName(animationFileName(load.pictureName));
            if (load.hue != 0 || load.saturation != 0 || load.value != 0)
                (void)picture.AdjustHsv(load.hue, load.saturation, load.value);
            // Filters follow the screen rows the frame lands on.
            const int row = entry.y + load.y;
            // With the picture at y 100 and the entry at y 20, filtering starts at filter row 120,
            // so the frame matches the filtered picture around it.
            if (load.overlay) (void)picture.OverlayFilter(*load.overlay, row);
            if (load.screen) (void)picture.ScreenFilter(*load.screen, row);
            auto owned = std::make_unique<AnimationFrame>();
            owned->picture = std::move(entry.picture);
            owned->x = entry.x;
            owned->y = entry.y;
            auto& slot = frames_[{load.pictureName, entry.header}];
            // A repeated header replaces the frame in place: animations may
            // already point at it.
            if (slot)
                *slot = std::move(*owned);
            else
                slot = std::move(owned);
            frame = slot.get();
        }
        // Entries of one picture that share a part name collect in one animation per type; the
        // first of them creates it, with the depth of that load.
        const Key key{load.pictureName, entry.part};
        Animation* animation = nullptr;
        if (isEyeKind(entry.kind)) {
            auto& eye = eyes_[key];
            if (!eye)
                eye = std::make_unique<EyeAnimation>(entry.part, layers_, load.depth, random_,
                                                     defaultEyeSequence_);
            eye->addFrame(entry.kind, frame);
            animation = eye.get();
        } else if (isMouthKind(entry.kind)) {
            auto& mouth = mouths_[key];
            if (!mouth) mouth = std::make_unique<MouthAnimation>(entry.part, layers_, load.depth);
            mouth->addFrame(entry.kind, frame);
            animation = mouth.get();
        } else {
            auto& sequence = sequences_[key];
            if (!sequence)
                sequence = std::make_unique<SequenceAnimation>(entry.part, layers_, load.depth);
            if (entry.hasPixels) {
                // The test is on hasPixels, not on the frame, so an entry with pixels but no
                // picture adds a null frame instead of having its kind read as a script.
                sequence->addFrame(entry.kind, frame);
            } else {
                // Without pixels the kind text is itself the script, and the sequence is finalised
                // as soon as it has been added.
                sequence->addScript(entry.kind);
                sequence->finalise();
            }
            animation = sequence.get();
        }
        animation->setBasePosition(load.x, load.y);
    }
}

// Visits eyes, then mouths, then sequences, each in key order. Painting relies on this walk, so
// where frames overlap a sequence lands on top of a mouth, and a mouth on top of an eye.
void StageAnimations::forEach(const std::function<void(Animation&)>& fn) const {
    for (const auto& [key, a] : eyes_)
        fn(*a);
    for (const auto& [key, a] : mouths_)
        fn(*a);
    for (const auto& [key, a] : sequences_)
        fn(*a);
}

void StageAnimations::closeMouths() {
    for (const auto& [key, mouth] : mouths_)
        mouth->close();
}

void StageAnimations::startAll(std::uint32_t now) {
    forEach([now](Animation& a) { a.start(now); });
}

void StageAnimations::update(std::uint32_t now, const VoiceLevel& voice, std::string_view speaker) {
    for (const auto& [key, eye] : eyes_)
        eye->update(now);
    // Mouths are driven once per new voice sample; passes that see the same sample again leave
    // them as they are.
    if (voice.active && voice.sample != lastSample_) {
        // Only the text before "=" names the speaker: "Anna=2" becomes "Anna", which then matches
        // the parts "Anna" and "bAnna". Without "=" the whole text is kept, and "*" matches every
        // mouth.
        speaker = speaker.substr(0, speaker.find('='));
        for (const auto& [key, mouth] : mouths_)
            if (speaker == "*" || speaker == speakerNameOf(key.second)) mouth->drive(voice);
        lastSample_ = voice.sample;
    } else if (!voice.active) {
        // Mouths left open when the voice stopped close over the next passes.
        for (const auto& [key, mouth] : mouths_)
            if (mouth->state() != MouthAnimation::Closed) mouth->drive(voice);
    }
    for (const auto& [key, sequence] : sequences_)
        sequence->update(now);
}

void StageAnimations::setBgOffset(std::string_view picture, int x, int y) {
    // A generic lambda instead of forEach, because the picture name is in the map key, which
    // forEach doesn't pass on, and the three maps hold different types.
    auto apply = [&](const auto& map) {
        // Animations on a foreground layer are passed over even when the picture name matches;
        // setFgOffset moves those by depth.
        for (const auto& [key, a] : map)
            if (key.first == picture && !a->onForegroundLayer()) a->setBgOffset(x, y);
    };
    apply(eyes_);
    apply(mouths_);
    apply(sequences_);
}

void StageAnimations::setFgOffset(int depth, int x, int y) {
    forEach([&](Animation& a) {
        if (a.layerDepth() == depth) a.setFgOffset(x, y);
    });
}

void StageAnimations::paintInto(Surface& dest, int depth, int originX, int originY) const {
    forEach([&](Animation& a) {
        if (a.layerDepth() == depth) a.paintInto(dest, originX, originY);
    });
}

// Animations go before the frames they point at.
void StageAnimations::release() {
    eyes_.clear();
    mouths_.clear();
    sequences_.clear();
    frames_.clear();
    parts_.clear();
}

RestTicks StageAnimations::restTicks(std::uint32_t now, bool voicePlaying) const {
    // A playing voice matters only if there is at least one mouth; without mouths the loop is
    // empty and the clocks below decide.
    for (const auto& [key, mouth] : mouths_)
        if (voicePlaying || mouth->state() != MouthAnimation::Closed) return 1;
    // Stays the result when there are no eyes or sequences; otherwise the shortest wait wins, so
    // an eye due in 12 ticks and a sequence due in 5 give 5.
    RestTicks rest = kRestUntilInput;
    for (const auto& [key, eye] : eyes_)
        rest = std::min(rest, eye->restTicks(now));
    for (const auto& [key, sequence] : sequences_)
        rest = std::min(rest, sequence->restTicks(now));
    return rest;
}

bool StageAnimations::anySequenceRunning() const {
    for (const auto& [key, sequence] : sequences_)
        if (sequence->running()) return true;
    return false;
}

// The pointer is borrowed and dangles after release(); null means that the picture has no such
// part of this type.
EyeAnimation* StageAnimations::eye(const Key& key) const {
    auto it = eyes_.find(key);
    return it == eyes_.end() ? nullptr : it->second.get();
}

MouthAnimation* StageAnimations::mouth(const Key& key) const {
    auto it = mouths_.find(key);
    return it == mouths_.end() ? nullptr : it->second.get();
}

SequenceAnimation* StageAnimations::sequence(const Key& key) const {
    auto it = sequences_.find(key);
    return it == sequences_.end() ? nullptr : it->second.get();
}

const AnimationFrame* StageAnimations::frame(std::string_view picture,
                                             std::string_view header) const {
    // The key is built as two strings because this map's default ordering can't compare string
    // views directly.
    auto it = frames_.find({std::string(picture), std::string(header)});
    return it == frames_.end() ? nullptr : it->second.get();
}

} // namespace quilla
