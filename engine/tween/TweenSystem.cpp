#include "engine/tween/TweenSystem.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Frame times are floats: 25 frames of 0.02 s add up to a hair under 0.5 s. Within this
// much of the end a round counts as ended (the frame loop does the same for fixed steps).
constexpr double kSeam = 1e-6;

// Where the last round leaves the value: a Yoyo with an even number of rounds comes back.
bool EndsAtEnd(const detail::TweenCore& core) {
    return !(core.loopType == LoopType::Yoyo && core.loops > 0 && core.loops % 2 == 0);
}

} // namespace

Tween TweenSystem::Add(std::shared_ptr<detail::TweenCore> core) {
    core->createdFrame = Time::frameCount();
    Tween handle(core);
    _tweens.push_back(std::move(core));
    return handle;
}

void TweenSystem::Finish(detail::TweenCore& core, bool complete) {
    if (core.done) return;
    if (complete && !core.TargetGone()) {
        if (!core.begun) {
            core.begun = true;
            core.Begin();
        }
        if (core.done) return;
        if (core.TargetGone()) {
            End(core, false);
            return;
        }
        core.ApplyExact(EndsAtEnd(core));
        if (core.done) return; // the setter ended it
        End(core, true);
    } else {
        End(core, false);
    }
}

void TweenSystem::End(detail::TweenCore& core, bool completed) {
    core.done = true;
    core.onUpdate = nullptr;
    auto onComplete = std::move(core.onComplete);
    core.onComplete = nullptr;
    // Copy: a callback or an awaiter may drop the last owner of the state.
    Signal finished = core.finished;
    if (completed && onComplete) onComplete();
    finished.Complete();
}

void TweenSystem::Advance(detail::TweenCore& core, float scaledDelta, float unscaledDelta, int frame) {
    if (core.TargetGone()) {
        Finish(core, false);
        return;
    }
    if (core.paused) return;
    // A tween made during this frame starts where it was made: this frame's time is already
    // behind it.
    double dt = core.createdFrame == frame ? 0.0 : (core.unscaled ? unscaledDelta : scaledDelta);

    if (!core.begun) {
        core.waited += dt;
        if (core.waited + kSeam < core.delay) return;
        dt = std::max(0.0, core.waited - core.delay);
        core.begun = true;
        core.Begin();
        if (core.done) return;
        if (core.TargetGone()) {
            Finish(core, false);
            return;
        }
    }

    core.position += dt;
    const double duration = core.duration;
    bool complete = !(duration > 0.0);
    if (!complete && core.position + kSeam >= duration) {
        double passed = std::floor((core.position + kSeam) / duration);
        if (core.loops < 0 || core.round + passed < core.loops) {
            core.round += static_cast<int>(passed);
            core.position = std::max(0.0, core.position - passed * duration);
            if (core.loops < 0) core.round %= 2; // only its parity matters
        } else {
            complete = true;
        }
    }

    if (complete) {
        core.ApplyExact(EndsAtEnd(core));
    } else {
        auto progress = static_cast<float>(core.position / duration);
        bool backward = core.loopType == LoopType::Yoyo && core.round % 2 == 1;
        core.Apply(core.Eased(backward ? 1.0f - progress : progress));
    }
    if (core.done) return;
    if (core.onUpdate) {
        // Hold the callback: it may replace itself or kill the tween.
        auto onUpdate = core.onUpdate;
        onUpdate();
        if (core.done) return;
    }
    if (complete) End(core, true);
}

void TweenSystem::OnAfterUpdate() {
    if (_tweens.empty()) return;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    const int frame = Time::frameCount();
    // Tweens started by callbacks during this pass wait for the next one; the state stays
    // alive for the whole pass (entries are only dropped below).
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        detail::TweenCore* core = _tweens[i].get();
        if (!core->done) Advance(*core, scaled, unscaled, frame);
    }
    std::erase_if(_tweens, [](const std::shared_ptr<detail::TweenCore>& core) { return core->done; });
}

int TweenSystem::Kill(const Object& target, bool complete) {
    const ObjectHandle* handle = target.handle().get();
    int killed = 0;
    // By index: a completion callback may start new tweens.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        detail::TweenCore* core = _tweens[i].get();
        if (core->done || core->target.get() != handle) continue;
        Finish(*core, complete);
        ++killed;
    }
    return killed;
}

int TweenSystem::KillAll(bool complete) {
    int killed = 0;
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        detail::TweenCore* core = _tweens[i].get();
        if (core->done) continue;
        Finish(*core, complete);
        ++killed;
    }
    return killed;
}

bool TweenSystem::IsTweening(const Object& target) const {
    const ObjectHandle* handle = target.handle().get();
    return std::any_of(_tweens.begin(), _tweens.end(), [&](const auto& core) {
        return !core->done && !core->TargetGone() && core->target.get() == handle;
    });
}

int TweenSystem::activeCount() const {
    return static_cast<int>(std::count_if(
        _tweens.begin(), _tweens.end(), [](const auto& core) { return !core->done && !core->TargetGone(); }));
}

void TweenSystem::OnShutdown() {
    // Nothing is written any more. The awaiters' signals complete so that nothing is left
    // hanging on a signal that dies with this system; chains the Scheduler already
    // stopped (it shuts down first) are not resumed by that.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        detail::TweenCore* core = _tweens[i].get();
        if (!core->done) End(*core, false);
    }
    _tweens.clear();
}

} // namespace engine
