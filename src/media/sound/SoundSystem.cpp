/*
 * Turns a slot number and a name into a playing channel and follows it to its end. Play goes
 * through Prepare, which takes a free place and loads the entry and its loop data, then builds a
 * SoundChannel from them. Later calls address the sound by its place number and do nothing when
 * the place is empty. Stop ends a channel but leaves it in its place; Reap frees the place, so it
 * must be called regularly or the places run out. A channel whose decoder still runs at that point
 * waits in a separate list until a later Reap drops it.
 */
#include "media/sound/SoundSystem.h"

#include "util/TickSource.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/MemoryEntry.h"
#include "media/sound/VolumeTable.h"
#include "media/sound/WavSound.h"
#include "platform/AudioOutput.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <vector>

namespace quilla {

SoundSources SoundSources::fromArchives(ArchiveSlots& archives, const KeyTable& keys) {
    SoundSources sources;
    // The lambda keeps a reference, so the archives must outlive the returned SoundSources. A slot
    // number out of range gives null, which loadEntry treats as a missing entry.
    sources.slot = [&archives](int slot) -> ResourceSource* {
        if (slot < 0 || slot >= kArchiveSlotCount) return nullptr;
        return &archives.slot(slot);
    };
    if (auto phrase = keys.phrase(ContentKind::Sound)) sources.phrase = std::string(*phrase);
    return sources;
}

SoundSystem::SoundSystem(TickSource& clock, Decoding decoding, Trace* trace)
    : clock_(clock), decoding_(decoding), trace_(trace) {}

SoundSystem::~SoundSystem() {
    CloseDevice();
    // Each channel waits for its decoding thread as it goes, so no thread
    // outlives the lock, the mixer and the clock it uses.
    for (auto& p : places_)
        p.channel.reset();
    lingering_.clear();
}

SoundContext SoundSystem::context() {
    return SoundContext{mixer_, meterLock_, clock_, decoding_, device_};
}

// ---- Device and master volume ---------------------------------------------

bool SoundSystem::OpenDevice(platform::AudioOutput& output) {
    // Starting from the closed state means that a failed open leaves no output and no device, and
    // choosePlace then refuses every sound.
    CloseDevice();
    if (!output.open([this](std::int16_t* samples, int frames) { mixer_.Mix(samples, frames); }))
        return false;
    // Only the pointer is kept, so the output must stay alive until CloseDevice has run.
    output_ = &output;
    device_ = true;
    return true;
}

void SoundSystem::OpenVirtualDevice() {
    CloseDevice();
    // There is no output to close later, but choosePlace now hands out places as with a real
    // device.
    device_ = true;
}

void SoundSystem::CloseDevice() {
    // Channels first: their threads and the mixer's list must be gone before
    // the device stops pulling, or a last pull could see half a channel.
    StopAll(Notice::Silent);
    if (output_) {
        output_->close();
        output_ = nullptr;
    }
    device_ = false;
}

void SoundSystem::SetMasterVolume(int centibels) {
    if (device_) mixer_.SetMasterVolume(centibels);
}

void SoundSystem::Silence() {
    // A second call would remember the silenced level, and Restore would then bring back silence.
    if (silenced_) return;
    RememberVolume();
    SetMasterVolume(volume::kSilence);
    silenced_ = true;
}

void SoundSystem::Restore() {
    if (!silenced_) return;
    SetMasterVolume(RememberedVolume());
    silenced_ = false;
}

// ---- Loading ---------------------------------------------------------------

std::string SoundSystem::LoopFileName(std::string_view name) {
    // Only the last extension is replaced: "a.b.wav" becomes "a.b.saf". A name without a dot just
    // gets ".saf" appended.
    const std::size_t dot = name.rfind('.');
    std::string base(dot == std::string_view::npos ? name : name.substr(0, dot));
    return base + ".saf";
}

std::shared_ptr<MemoryEntry> SoundSystem::loadEntry(int slot, std::string_view name) const {
    // Calling an empty std::function throws, so a system whose sources were never set has to be
    // caught here.
    if (!sources_.slot || name.empty()) return nullptr;
    ResourceSource* source = sources_.slot(slot);
    if (source == nullptr || !source->OpenEntry(name)) return nullptr;
    auto entry = std::make_shared<MemoryEntry>();
    std::optional<std::string_view> phrase;
    // This is a view into the stored phrase, not a copy, and is used only during the Load below.
    if (sources_.phrase) phrase = *sources_.phrase;
    const bool loaded = entry->Load(*source, phrase);
    // Closed on success and on failure alike, so a failed load does not leave the entry open in
    // the shared source.
    source->CloseEntry();
    return loaded ? entry : nullptr;
}

LoopInfo SoundSystem::loadLoopInfo(int slot, std::string_view name) const {
    auto entry = loadEntry(slot, LoopFileName(name));
    // A sound without a ".saf" entry is normal and gets default loop information.
    if (!entry || !entry->Seek(0)) return LoopInfo{};
    std::uint8_t bytes[LoopInfo::kFileSize] = {};
    const std::int64_t n = entry->Read(bytes, sizeof bytes);
    // A short read passes on only the bytes that arrived, and a failed one passes a size of 0.
    return LoopInfo::parse(bytes, n > 0 ? static_cast<std::size_t>(n) : 0);
}

bool SoundSystem::LoadWav(WavSound& sound, int slot, std::string_view name) {
    auto entry = loadEntry(slot, name);
    // The loaded entry is itself the source here. It may go away on return because WavSound::Load
    // copies the samples into its own memory.
    return entry && sound.Load(*entry, entry->EntryName());
}

// ---- Places -----------------------------------------------------------------

SoundChannel* SoundSystem::channel(int place) const {
    // This check lets callers pass on the -1 of a failed Play: fades, volume changes and stops
    // then find no channel and do nothing.
    if (place < 0 || place >= kPlaces) return nullptr;
    return places_[static_cast<std::size_t>(place)].channel.get();
}

int SoundSystem::BusyPlaces() const {
    int busy = 0;
    for (const auto& p : places_)
        busy += (p.channel || p.reserved) ? 1 : 0;
    return busy;
}

int SoundSystem::choosePlace() {
    if (!device_) return -1;
    // The search begins after the place handed out last and tries that one at the end. After place
    // 3 the order is 4 to 9, then 0 to 3.
    for (int i = 1; i <= kPlaces; ++i) {
        const int place = (lastPlace_ + i) % kPlaces;
        Place& p = places_[static_cast<std::size_t>(place)];
        if (!p.channel && !p.reserved) {
            lastPlace_ = place;
            return place;
        }
    }
    return -1;
}

void SoundSystem::freePlace(int place) {
    Place& p = places_[static_cast<std::size_t>(place)];
    // Destroying a channel waits for its decoding thread, which would stall the main thread. A
    // running one is moved aside instead, and the reset below then finds an empty pointer.
    if (p.channel && p.channel->DecoderRunning()) lingering_.push_back(std::move(p.channel));
    p.channel.reset();
    p.main.reset();
    p.second.reset();
    p.secondLoop = LoopInfo{};
    p.reserved = false;
    p.stopped = false;
}

int SoundSystem::Prepare(int slot, std::string_view names, LoopInfo& loopInfo) {
    const int place = choosePlace();
    if (place < 0) return -1;
    // The place is free but may hold entries or flags from earlier use, so it is cleared before
    // loading.
    freePlace(place);
    // A colon cannot be the trail byte of a Shift-JIS character, so a plain byte search is enough.
    // Without one, npos makes the whole text the first name.
    const std::size_t colon = names.find(':');
    const std::string_view name = names.substr(0, colon);
    const std::string_view name2 =
        colon == std::string_view::npos ? std::string_view{} : names.substr(colon + 1);

    Place& p = places_[static_cast<std::size_t>(place)];
    p.main = loadEntry(slot, name);
    if (!p.main) {
        freePlace(place);
        return -1;
    }
    // Written only once the main entry is there; when Prepare returns -1 the caller's loopInfo is
    // unchanged.
    loopInfo = loadLoopInfo(slot, name);
    if (!name2.empty()) {
        // A missing loop part just leaves the intro on its own.
        p.second = loadEntry(slot, name2);
        if (p.second) p.secondLoop = loadLoopInfo(slot, name2);
    }
    // Until a channel exists, this flag alone keeps choosePlace from giving the place away. Play
    // clears it after creating the channel.
    p.reserved = true;
    return place;
}

int SoundSystem::Play(int slot, std::string_view names, int rate, int channels, Looping looping,
                      int volume, int pan, LevelMeter* meter) {
    (void)rate; // the file's own header gives the format
    (void)channels;
    LoopInfo loop;
    const int place = Prepare(slot, names, loop);
    if (place < 0) return -1;
    Place& p = places_[static_cast<std::size_t>(place)];
    SoundChannel::Params params;
    // The parameters share ownership of the entries, so freePlace can drop the place's own
    // pointers without freeing data that a lingering channel still holds.
    params.main = p.main;
    params.second = p.second;
    params.mainLoop = loop;
    params.secondLoop = p.secondLoop;
    params.looping =
        looping == Looping::Repeat ? SoundChannel::Looping::Repeat : SoundChannel::Looping::Once;
    params.volume = volume;
    params.pan = pan;
    params.meter = meter;
    p.channel = std::make_unique<SoundChannel>(context(), std::move(params));
    p.channel->SetName(std::string(names));
    p.reserved = false;
    trace("start", place, names);
    return place;
}

int SoundSystem::PlayFadeIn(int slot, std::string_view names, int rate, int channels,
                            Looping looping, int volume, int pan, LevelMeter* meter, int interval,
                            int step) {
    // Starts at volume 0, since starting at the target could let the sound be heard at full level
    // before the fade begins.
    const int place = Play(slot, names, rate, channels, looping, 0, pan, meter);
    if (place >= 0) FadeIn(place, interval, step, volume);
    return place;
}

bool SoundSystem::FadeIn(int place, int interval, int step, int target) {
    SoundChannel* c = channel(place);
    if (!c || !c->FadeIn(interval, step, target)) return false;
    trace("fade", place, c->Name());
    return true;
}

bool SoundSystem::FadeOut(int place, int interval, int step) {
    SoundChannel* c = channel(place);
    if (!c || !c->FadeOut(interval, step, 0)) return false;
    trace("fade", place, c->Name());
    return true;
}

void SoundSystem::FadeOutAll() {
    for (int place = 0; place < kPlaces; ++place)
        FadeOut(place, 2, 1);
}

void SoundSystem::FadeTo(int place, int target, int interval) {
    if (SoundChannel* c = channel(place)) {
        c->FadeTo(target, interval);
        trace("fade", place, c->Name());
    }
}

void SoundSystem::FinishFade(int place) {
    if (SoundChannel* c = channel(place)) c->FinishFade();
}

void SoundSystem::SetVolume(int place, int percent) {
    if (SoundChannel* c = channel(place)) {
        c->SetVolume(percent);
        trace("retune", place, c->Name());
    }
}

void SoundSystem::SetPan(int place, int q) {
    if (SoundChannel* c = channel(place)) {
        c->SetPan(q);
        trace("retune", place, c->Name());
    }
}

void SoundSystem::Stop(int place, Notice notice) {
    SoundChannel* c = channel(place);
    if (!c) return;
    if (notice == Notice::Silent) c->SetNotify(false);
    // Asked before stopping, because a channel that ended by itself must not be marked as stopped.
    // Reap then traces it as "end", and no "stop" is traced for it.
    const bool wasRunning = !c->Finished();
    c->Stop();
    if (wasRunning) {
        places_[static_cast<std::size_t>(place)].stopped = true;
        trace("stop", place, c->Name());
    }
}

void SoundSystem::StopAll(Notice notice) {
    for (int place = 0; place < kPlaces; ++place)
        Stop(place, notice);
    // Frees the stopped channels at once, along with those that had ended by themselves. No
    // callback is passed, so nobody is told of them here.
    Reap();
}

void SoundSystem::SetNotify(int place, bool on) {
    if (SoundChannel* c = channel(place)) c->SetNotify(on);
}

std::int64_t SoundSystem::Position(int place) const {
    const SoundChannel* c = channel(place);
    return c ? c->Position() : -1;
}

void SoundSystem::Reap(const EndedCallback& ended) {
    // Free first, tell afterwards: a scene that starts a new sound from its
    // notification finds the places already free.
    std::vector<int> notify;
    for (int place = 0; place < kPlaces; ++place) {
        Place& p = places_[static_cast<std::size_t>(place)];
        if (!p.channel || !p.channel->Finished()) continue;
        // Name and Notify have to be read before freePlace, which destroys the channel or moves it
        // away.
        if (!p.stopped) trace("end", place, p.channel->Name());
        if (p.channel->Notify()) notify.push_back(place);
        freePlace(place);
    }
    // Channels whose late thread has ended by now can go.
    std::erase_if(lingering_, [](const auto& c) { return !c->DecoderRunning(); });
    // The list is local, so `ended` may start sounds or even call Reap again. A place number tells
    // where the old sound was; an earlier callback in this loop may already have started a new one
    // there.
    if (ended)
        for (int place : notify)
            ended(place);
}

void SoundSystem::DetachMeter(const LevelMeter* meter) {
    for (auto& p : places_)
        if (p.channel) p.channel->DetachMeter(meter);
}

void SoundSystem::trace(std::string_view action, int place, std::string_view name) const {
    // Tested first so that the strings are not built when tracing is off.
    if (trace_ && trace_->enabled())
        trace_->event("sound", {action, std::to_string(place), sjis::toUtf8(name)});
}

} // namespace quilla
