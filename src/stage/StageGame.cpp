/*
 * Ties a stage to the game runtime for one play at a time. begin() builds a fresh stage over an
 * emptied record, and end() drops it. In between, the stage's queries and wait requests go through
 * the runtime pointer; while that is null, queries answer false and state changes do nothing.
 */
#include "stage/StageGame.h"

#include "core/Engine.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "media/archive/KeyTable.h"
#include "script/GameRuntime.h"
#include "stage/ArchivePictureSource.h"

namespace quilla {

namespace {

std::unique_ptr<PictureSource> archiveSource(Engine& engine) {
    std::optional<std::string> phrase;
    if (engine.keys)
        if (auto p = engine.keys->phrase(ContentKind::Picture)) phrase = std::string(*p);
    return std::make_unique<ArchivePictureSource>(engine.archives, std::move(phrase),
                                                  engine.decodedPictures);
}

} // namespace

StageGame::StageGame(Engine& engine, std::unique_ptr<PictureSource> source)
    : engine_(engine), source_(source ? std::move(source) : archiveSource(engine)) {}

StageGame::~StageGame() {
    // The callbacks are declared after stage_, so default member destruction would free them
    // first; this reset ends the stage while they still exist.
    stage_.reset();
}

void StageGame::begin(GameRuntime& runtime) {
    // The old stage goes before its record is emptied and the runtime replaced; the new one is
    // built last, once both are ready.
    stage_.reset();
    record_ = SaveStateRecord{};
    runtime_ = &runtime;
    stage_ = std::make_unique<Stage>(engine_, source_.get(), record_, *this);
}

void StageGame::end() {
    stage_.reset();
    runtime_ = nullptr;
}

bool StageGame::skipping() const {
    return runtime_ && runtime_->IsSkipping();
}

bool StageGame::animating() const {
    if (!runtime_) return false;
    // ScrollWait and the rotation waits fall to the default, so animations keep moving during
    // them.
    switch (runtime_->state()) {
    case RunState::BacklogOpening:
    case RunState::Backlog:
    case RunState::BacklogClosing:
    case RunState::TransitionWait:
        return false;
    default:
        return true;
    }
}

bool StageGame::beginTransitionWait() {
    if (!runtime_) return false;
    runtime_->BeginTransitionWait();
    return true;
}

bool StageGame::takeClick() {
    if (!runtime_ || !runtime_->advanceRequested()) return false;
    runtime_->setAdvanceRequested(false);
    return true;
}

void StageGame::beginCameraWait() {
    if (runtime_) runtime_->SetState(RunState::ScrollWait);
}

void StageGame::beginRotationWait(RotationTarget which) {
    if (runtime_)
        runtime_->SetState(which == RotationTarget::Background ? RunState::RotateBgWait
                                                               : RunState::RotateFgWait);
}

void StageGame::returnToRunning() {
    if (runtime_) runtime_->SetState(RunState::Ready);
}

} // namespace quilla
