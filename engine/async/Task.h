#pragma once

#include "engine/core/Object.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

// The root of one running chain of coroutines (a routine or a fire-and-forget
// task and whatever it awaits). Wait queues hold the root, so a chain that was
// stopped or whose owner was destroyed is never resumed.
struct CoroutineRoot {
    std::coroutine_handle<> top;
    std::shared_ptr<ObjectHandle> owner; // set when bound to an owner
    std::exception_ptr* error = nullptr; // the top frame's error slot
    bool cancelled = false;
    bool running = false;
    bool destroyed = false;
    // Scheduler queues hold plain pointers, so resuming costs no reference counting: the
    // root keeps itself alive while it is queued or its chain still runs.
    int queued = 0;
    std::shared_ptr<CoroutineRoot> self;

    bool Dead() const { return destroyed || cancelled || (owner && !owner->object); }
};
using RootPtr = std::shared_ptr<CoroutineRoot>;

namespace detail {

struct PromiseBase {
    RootPtr root;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
            auto next = self.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

// Resumes `handle` of `root` now, unless the chain is dead; destroys the chain's
// frames once it finished or was stopped.
void Resume(const RootPtr& root, std::coroutine_handle<> handle);
// The same for an entry of a scheduler queue (taken with Enqueue, given back with Dequeue).
void ResumeQueued(CoroutineRoot& root, std::coroutine_handle<> handle);
CoroutineRoot* Enqueue(const RootPtr& root);
// May free the root: touch it no more afterwards.
void Dequeue(CoroutineRoot* root);
// Starts a chain whose top frame is `top`.
void Launch(const RootPtr& root);
// Stops a chain: it never resumes, its frames are destroyed as soon as they are
// not running.
void Cancel(const RootPtr& root);

// Awaiting a child task: it starts now, shares the parent's root, and resumes
// the parent when it ends.
template <class Promise, class T>
struct TaskAwaiter {
    std::coroutine_handle<Promise> child;
    bool await_ready() noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        child.promise().continuation = parent;
        child.promise().root = parent.promise().root;
        return child;
    }
    T await_resume() {
        if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        if constexpr (!std::is_void_v<T>) return std::move(*child.promise().value);
    }
};

// What a task's coroutine hands back: its value, or nothing for a Task<void>.
template <class T>
struct TaskResult : PromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
};
template <>
struct TaskResult<void> : PromiseBase {
    void return_void() {}
};

} // namespace detail

// A coroutine that runs on the engine's frame: a routine when a component starts
// it, a fire-and-forget task with Forget, or a step another coroutine awaits.
// It does nothing until one of those happens.
template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::TaskResult<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) : _handle(handle) {}
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Release();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Task() { Release(); }

    auto operator co_await() && noexcept { return detail::TaskAwaiter<promise_type, T>{_handle}; }

    // Fire and forget; bound to `owner` it is cancelled when the owner is destroyed.
    void Forget(const Object* owner = nullptr) && { std::move(*this).Start(owner); }
    RootPtr Start(const Object* owner) && {
        if (!_handle) return nullptr;
        auto root = std::make_shared<CoroutineRoot>();
        root->top = _handle;
        root->error = &_handle.promise().error;
        if (owner) root->owner = owner->handle();
        _handle.promise().root = root;
        _handle = {};
        detail::Launch(root);
        return root;
    }
    explicit operator bool() const { return static_cast<bool>(_handle); }

private:
    void Release() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

// A routine is a Task<void> that a component owns (Behaviour::StartRoutine).
using Routine = Task<void>;

} // namespace engine
