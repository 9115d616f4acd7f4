#pragma once

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace engine {

// Advances every live tween once per frame, after routines and tasks (step 4 of the
// frame). Game code reaches it through Tweens; it is made on first use.
class TweenSystem final : public WorldSystem {
public:
    explicit TweenSystem(World&) {}
    int Order() const override { return 0; } // after the Scheduler (-100)

    static TweenSystem& Current() { return World::Current().System<TweenSystem>(); }

    // Takes a new tween; it first advances in this frame's tween step (by no time when
    // it was made during this frame, so it starts exactly where it was made).
    Tween Add(std::shared_ptr<detail::TweenCore> core);

    // Kills every live tween bound to `target`; returns how many.
    int Kill(const Object& target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Object& target) const;
    int activeCount() const;

    // Ends one tween (Tween::Kill and the advance use it).
    static void Finish(detail::TweenCore& core, bool complete);

    void OnAfterUpdate() override;
    void OnShutdown() override;

private:
    void Advance(detail::TweenCore& core, float scaledDelta, float unscaledDelta, int frame);
    // Marks it done, runs OnComplete when it completed, and lets its awaiters go.
    static void End(detail::TweenCore& core, bool completed);

    std::vector<std::shared_ptr<detail::TweenCore>> _tweens;
};

} // namespace engine
