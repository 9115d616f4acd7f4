/*
 * Implements the tween handle as a thin front over state it does not own. Setters, Pause, Play and
 * Kill go through Live, which holds the state for the length of the call or yields null once the
 * tween is over, so late calls fall through. Setters only store values for TweenSystem to read
 * when it advances, while Kill hands over to it at once.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenSystem.h"

namespace engine {

float detail::TweenCore::Eased(float t) const {
    return customEase ? customEase(t) : Easing::Evaluate(ease, t);
}

std::shared_ptr<detail::TweenCore> Tween::Live() const {
    auto core = _core.lock();
    // A tween whose target is gone is over from that moment, like the target's Refs.
    return core && !core->done && !core->TargetGone() ? core : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto core = Live()) {
        core->ease = ease;
        // Eased prefers customEase, so an earlier custom curve must be cleared for the named one
        // to count.
        core->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(EaseFunction ease) {
    // An empty function makes Eased fall back to the named ease, which is kept.
    if (auto core = Live()) core->customEase = std::move(ease);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto core = Live()) core->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (auto core = Live()) core->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetLoops(int rounds, LoopType type) {
    if (auto core = Live()) {
        // -5 becomes -1 (forever), 0 becomes 1, and 3 stays 3.
        core->loops = rounds < 0 ? -1 : (rounds == 0 ? 1 : rounds);
        core->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (auto core = Live()) core->relative = relative;
    return *this;
}

Tween& Tween::SetTarget(const Object& target) {
    if (auto core = Live()) core->target = target.handle();
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto core = Live()) core->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto core = Live()) core->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::Pause() {
    if (auto core = Live()) core->paused = true;
    return *this;
}

Tween& Tween::Play() {
    if (auto core = Live()) core->paused = false;
    return *this;
}

void Tween::Kill(bool complete) {
    if (auto core = Live()) TweenSystem::Finish(*core, complete);
}

bool Tween::IsActive() const {
    return Live() != nullptr;
}

bool Tween::IsPlaying() const {
    auto core = Live();
    return core && !core->paused;
}

Signal Tween::Await() const {
    // Bypasses Live: a tween whose target is gone but which the system has not ended yet still
    // hands out its own signal, completed when it is ended.
    if (auto core = _core.lock()) return core->finished;
    Signal done;
    done.Complete();
    return done;
}

} // namespace engine
