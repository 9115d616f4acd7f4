#pragma once

#include "engine/async/Signal.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

#include <functional>
#include <memory>

namespace engine {

class TweenSystem;

// How a looping tween starts its next round: from the start again, or back the way it came.
enum class LoopType : uint8_t { Restart, Yoyo };

namespace detail {

// The state of one tween. The tween system owns it; handles are weak to it.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Settings (fluent setters on Tween write them).
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    EaseFunction customEase;
    bool unscaled = false;
    bool relative = false;
    LoopType loopType = LoopType::Restart;
    int loops = 1; // rounds to play; -1 forever
    std::shared_ptr<ObjectHandle> target;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    Signal finished;

    // Run state.
    int createdFrame = 0;
    double waited = 0;   // time spent in the delay (double: frame times add up exactly enough)
    double position = 0; // time into the current round
    int round = 0;
    bool begun = false;
    bool paused = false;
    bool done = false;

    bool TargetGone() const { return target && !target->object; }
    float Eased(float t) const;

protected:
    friend class engine::TweenSystem;
    // Reads the start value (once, when the delay is over) and resolves a relative end.
    virtual void Begin() = 0;
    // Writes the value at eased progress `e` (may leave 0..1 for overshooting eases).
    virtual void Apply(float e) = 0;
    // Writes exactly the start (atEnd false) or the end value.
    virtual void ApplyExact(bool atEnd) = 0;
};

} // namespace detail

// A handle to a running tween: small, copyable and weak, so holding one after the tween
// finished is safe (every call on it then does nothing). Setters return the handle, so a
// tween reads as one expression:
//   Tweens::Move(transform, target, 0.5f).SetEase(Ease::OutQuad).SetDelay(0.1f).OnComplete(...);
// Settings take effect on the next advance; change them in the call that made the tween.
class Tween {
public:
    Tween() = default;
    explicit Tween(const std::shared_ptr<detail::TweenCore>& core) : _core(core) {}

    Tween& SetEase(Ease ease);
    // A custom curve; progress 0..1 in, eased progress out.
    Tween& SetEase(EaseFunction ease);
    Tween& SetDelay(float seconds);
    // true: unscaled time (runs on while the time scale is 0); false (default): scaled time.
    Tween& SetUpdate(bool unscaledTime);
    // rounds: how many times to play (-1 forever). Yoyo rounds play back the way they came.
    Tween& SetLoops(int rounds, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value read when the tween begins.
    Tween& SetRelative(bool relative = true);
    // Binds the tween to an object: once that object's Ref reads null the tween is killed
    // without touching its value again. Transform tweens are bound to their transform.
    Tween& SetTarget(const Object& target);
    // Runs after each advance that wrote a value.
    Tween& OnUpdate(std::function<void()> callback);
    // Runs once, when the last round ends (never for a kill without completion).
    Tween& OnComplete(std::function<void()> callback);

    Tween& Pause();
    Tween& Play();

    // Ends the tween now. With complete, the end value is written and OnComplete runs
    // (not when its target is already gone). Awaiters resume either way.
    void Kill(bool complete = false);

    // Not yet completed or killed, and its target (if bound) not destroyed.
    bool IsActive() const;
    // Active and not paused (also while waiting out its delay).
    bool IsPlaying() const;

    // Awaitable from a task or routine: `co_await tween.Await();` goes on once the tween
    // completes or is killed (at once for a finished tween or an empty handle).
    Signal Await() const;

    explicit operator bool() const { return IsActive(); }

private:
    std::shared_ptr<detail::TweenCore> Live() const;
    std::weak_ptr<detail::TweenCore> _core;
};

} // namespace engine
