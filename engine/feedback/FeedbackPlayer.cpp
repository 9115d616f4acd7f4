/*
 * Runs a feedback sequence: Play lays out start times for the active entries, and Advance, called
 * from Play and then from Update while playing, starts and updates those that are due. Entries and
 * listeners may call back into the player, so Play and Advance compare _run, which changes on
 * every play and stop, and give up when it has moved.
 */
#include "engine/feedback/FeedbackPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Static.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {
namespace {

// Frame times summed in floats land a hair short of a round delay; within this it has come.
constexpr float kTolerance = 1e-5f;

} // namespace

Event<const FeedbackEvent&>& FeedbackPlayer::Events() {
    static Static<Event<const FeedbackEvent&>> events;
    return events.get();
}

void FeedbackPlayer::AddEntry(std::unique_ptr<FeedbackEntry> entry) {
    if (!entry) return;
    entry->_player = this;
    FeedbackEntry& added = *entry;
    _entries.push_back(std::move(entry));
    // Joining an initialised player: remember its target's values now.
    if (_initialized) added.OnInitialize();
}

FeedbackEntry* FeedbackPlayer::entry(int index) const {
    if (index < 0 || index >= entryCount()) return nullptr;
    return _entries[static_cast<size_t>(index)].get();
}

void FeedbackPlayer::Initialize() {
    if (_initialized) return;
    // Set before the loop, so a nested call from an entry returns at once.
    _initialized = true;
    for (auto& e : _entries)
        e->OnInitialize();
}

void FeedbackPlayer::Start() {
    Initialize();
}

void FeedbackPlayer::Play() {
    Play(transform().position(), 1.0f);
}

void FeedbackPlayer::Play(const Vector3& position, float intensity) {
    if (IsDestroyed() || !isActiveAndEnabled()) return;
    Initialize();
    if (_playing) StopRunning();
    ++_run;
    _schedule.clear();
    float cursor = std::max(initialDelay, 0.0f);
    for (size_t i = 0; i < _entries.size(); ++i) {
        FeedbackEntry* e = _entries[i].get();
        if (!e->active) continue;
        // With no initial delay, a sound delayed by 0.1, a 0.5 pause delayed by 0.2 and an
        // undelayed sound start at 0.1, 0.2 and 0.7, because only the pause moves the cursor.
        float start = cursor + std::max(e->delay, 0.0f);
        _schedule.push_back({e, static_cast<int>(i), start});
        if (e->blocks()) cursor = start + std::max(e->duration(), 0.0f);
    }
    _holdUntil = cursor;
    _elapsed = 0;
    _position = position;
    _intensity = intensity;
    _playing = true;
    uint64_t run = _run;
    Report(FeedbackEventKind::Played);
    onPlay.Invoke(*this);
    if (run != _run || !_playing) return;
    Advance();
}

void FeedbackPlayer::Advance() {
    uint64_t run = _run;
    bool allDone = true;
    for (size_t i = 0; i < _schedule.size(); ++i) {
        Scheduled& s = _schedule[i];
        if (s.finished) continue;
        if (!s.started) {
            if (_elapsed + kTolerance < s.start) {
                allDone = false;
                continue;
            }
            // Marked before the call, so an entry that stops the player from its own OnPlay still
            // gets OnStop.
            s.started = true;
            s.entry->OnPlay(_position, _intensity);
            // A replay or stop has emptied _schedule, so s may dangle; return before touching it.
            if (run != _run || !_playing) return;
            // Read only after OnPlay, since a sound's length depends on the clip just picked.
            s.duration = std::max(s.entry->duration(), 0.0f);
            Report(FeedbackEventKind::EntryPlayed, s.index);
            if (run != _run || !_playing) return;
        }
        // A long frame is capped: start 0.5, duration 0.2 and elapsed 0.8 give 0.2, so the last
        // OnUpdate gets the full duration.
        float local = std::min(_elapsed - s.start, s.duration);
        bool done = local + kTolerance >= s.duration;
        if (s.duration > 0.0f) {
            s.entry->OnUpdate(local);
            if (run != _run || !_playing) return;
        }
        if (done) {
            _schedule[i].finished = true;
        } else {
            allDone = false;
        }
    }
    // With nothing scheduled allDone stays true, and _holdUntil alone keeps the player running
    // through its initial delay.
    if (allDone && _elapsed + kTolerance >= _holdUntil) {
        _playing = false;
        _schedule.clear();
        Report(FeedbackEventKind::Completed);
        onComplete.Invoke(*this);
    }
}

void FeedbackPlayer::Update() {
    if (!_playing) return;
    _elapsed += timeMode == FeedbackTimeMode::Scaled ? Time::deltaTime() : Time::unscaledDeltaTime();
    Advance();
}

void FeedbackPlayer::StopRunning() {
    // The list can change under an entry's stop; walk a copy.
    std::vector<Scheduled> running = std::move(_schedule);
    _schedule.clear();
    _playing = false;
    // Makes an Advance further up the call stack give up when it compares its run.
    ++_run;
    for (Scheduled& s : running) {
        if (s.started && !s.finished) s.entry->OnStop();
    }
}

void FeedbackPlayer::Stop() {
    if (!_playing) return;
    StopRunning();
    Report(FeedbackEventKind::Stopped);
}

void FeedbackPlayer::Reset() {
    // On a player not yet initialised this records the present values, which the entries then
    // restore.
    Initialize();
    if (_playing) StopRunning();
    for (auto& e : _entries)
        e->OnReset();
    Report(FeedbackEventKind::Reset);
}

void FeedbackPlayer::OnDisable() {
    Stop();
}

void FeedbackPlayer::Report(FeedbackEventKind kind, int entryIndex) const {
    auto& events = Events();
    // Without listeners the event and its strings are not built.
    if (events.Empty()) return;
    FeedbackEvent event;
    event.kind = kind;
    event.player = const_cast<FeedbackPlayer*>(this);
    event.object = gameObject().name();
    event.position = _position;
    event.intensity = _intensity;
    if (FeedbackEntry* e = entry(entryIndex)) {
        event.entryIndex = entryIndex;
        event.entryKind = e->kind();
        event.entryLabel = e->label;
    }
    events.Invoke(event);
}

} // namespace engine
