#pragma once

#include "engine/async/Task.h"

#include <coroutine>
#include <memory>
#include <vector>

namespace engine {

// A one-time completion that coroutines can await (a tween's end, an animation
// state's end). Awaiting a completed signal goes on at once.
class Signal {
public:
    Signal() : _state(std::make_shared<State>()) {}

    bool completed() const { return _state->completed; }
    void Complete() const {
        auto state = _state;
        if (state->completed) return;
        state->completed = true;
        auto waiters = std::move(state->waiters);
        state->waiters.clear();
        for (auto& [root, handle] : waiters)
            detail::Resume(root, handle);
    }

private:
    struct State {
        bool completed = false;
        std::vector<std::pair<RootPtr, std::coroutine_handle<>>> waiters;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->completed; }
        template <class P> void await_suspend(std::coroutine_handle<P> handle) {
            state->waiters.emplace_back(handle.promise().root, handle);
        }
        void await_resume() const noexcept {}
    };
    std::shared_ptr<State> _state;

public:
    Awaiter operator co_await() const noexcept { return Awaiter{_state}; }
};

} // namespace engine
