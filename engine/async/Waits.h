#pragma once

#include "engine/async/Scheduler.h"
#include "engine/core/Time.h"

#include <coroutine>
#include <functional>

namespace engine {

namespace detail {
template <class P> const RootPtr& RootOf(std::coroutine_handle<P> handle) {
    return handle.promise().root;
}
} // namespace detail

// Waits a routine or task can await. Each is a small value: keep one around and
// await it again (the cached waits of the game are such values).

// Resumes after Update of the next frame (or `count` frames later).
struct NextFrame {
    int count = 1;
    bool await_ready() const noexcept { return count <= 0; }
    template <class P> void await_suspend(std::coroutine_handle<P> handle) const {
        Scheduler::Current().WaitNextFrame(detail::RootOf(handle), handle, count);
    }
    void await_resume() const noexcept {}
};
inline NextFrame Frames(int count) {
    return NextFrame{count};
}

// Scaled game seconds; resumes after Update once game time has passed, never in
// the frame it began.
struct Seconds {
    double seconds;
    explicit Seconds(double value) : seconds(value) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> handle) const {
        Scheduler::Current().WaitScaled(detail::RootOf(handle), handle, seconds);
    }
    void await_resume() const noexcept {}
};

// Real seconds: runs on while the time scale is 0.
struct SecondsRealtime {
    double seconds;
    explicit SecondsRealtime(double value) : seconds(value) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> handle) const {
        Scheduler::Current().WaitRealtime(detail::RootOf(handle), handle, seconds);
    }
    void await_resume() const noexcept {}
};

// Resumes inside the fixed-step phase, right after the next physics step.
struct FixedStep {
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> handle) const {
        Scheduler::Current().WaitFixedStep(detail::RootOf(handle), handle);
    }
    void await_resume() const noexcept {}
};

// Resumes after the frame was drawn, before deferred destruction.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> handle) const {
        Scheduler::Current().WaitEndOfFrame(detail::RootOf(handle), handle);
    }
    void await_resume() const noexcept {}
};

// Goes on at once when the condition already holds, otherwise after the first
// Update at which it holds.
struct Until {
    std::function<bool()> condition;
    explicit Until(std::function<bool()> test) : condition(std::move(test)) {}
    bool await_ready() const { return condition(); }
    template <class P> void await_suspend(std::coroutine_handle<P> handle) const {
        Scheduler::Current().WaitUntil(detail::RootOf(handle), handle, condition);
    }
    void await_resume() const noexcept {}
};
inline Until While(std::function<bool()> test) {
    return Until([test = std::move(test)] { return !test(); });
}

// Task-style delays.
enum class DelayType { Scaled, Realtime };
inline Task<> Delay(int milliseconds, DelayType type = DelayType::Scaled) {
    if (type == DelayType::Realtime) {
        co_await SecondsRealtime(milliseconds / 1000.0);
    } else {
        co_await Seconds(milliseconds / 1000.0);
    }
}
inline NextFrame DelayFrames(int frames) {
    return NextFrame{frames};
}
inline FixedStep NextFixedStep() {
    return FixedStep{};
}
inline NextFrame Yield() {
    return NextFrame{1};
}

} // namespace engine
