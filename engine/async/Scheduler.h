#pragma once

#include "engine/async/Task.h"
#include "engine/core/World.h"

#include <coroutine>
#include <functional>
#include <queue>
#include <string>
#include <vector>

namespace engine {

// Holds every suspended coroutine of the world and resumes it at its point of the
// frame: after each physics step, after Update (frames, scaled and real time,
// conditions, delayed calls) and at the end of the frame.
class Scheduler final : public WorldSystem {
public:
    explicit Scheduler(World& world) : _world(&world) { _latest = this; }
    ~Scheduler() override;
    int Order() const override { return -100; } // before tweens and animation

    // Every wait asks for the scheduler, so the current world's one is kept at hand.
    static Scheduler& Current() {
        World& world = World::Current();
        if (_latest && _latest->_world == &world) return *_latest;
        _latest = &world.System<Scheduler>();
        return *_latest;
    }

    void WaitNextFrame(const RootPtr& root, std::coroutine_handle<> handle, int frames = 1);
    void WaitScaled(const RootPtr& root, std::coroutine_handle<> handle, double seconds);
    void WaitRealtime(const RootPtr& root, std::coroutine_handle<> handle, double seconds);
    void WaitFixedStep(const RootPtr& root, std::coroutine_handle<> handle);
    void WaitEndOfFrame(const RootPtr& root, std::coroutine_handle<> handle);
    void WaitUntil(const RootPtr& root, std::coroutine_handle<> handle, std::function<bool()> condition);

    // A named call `seconds` of scaled time from now, dropped if `owner` is destroyed.
    uint64_t Invoke(const Object& owner, std::string name, double seconds, std::function<void()> call);
    void CancelInvoke(const Object& owner, std::string_view name);
    void CancelInvokes(const Object& owner);
    bool IsInvoking(const Object& owner, std::string_view name) const;

    size_t waitingCount() const;
    // Every started chain, so that the world's shutdown can stop the ones no queue
    // holds (a task waiting on a signal that never completes).
    void Track(const RootPtr& root);

    void OnAfterPhysicsStep() override;
    void OnAfterUpdate() override;
    void OnEndOfFrame() override;
    void OnShutdown() override;

private:
    struct Waiter {
        CoroutineRoot* root; // held through detail::Enqueue
        std::coroutine_handle<> handle;
        int frame = 0;
    };
    struct Timed {
        double deadline;
        uint64_t order;
        Waiter waiter;
        bool operator>(const Timed& other) const {
            return deadline != other.deadline ? deadline > other.deadline : order > other.order;
        }
    };
    struct Conditional {
        Waiter waiter;
        std::function<bool()> condition;
    };
    struct Invocation {
        uint64_t id;
        std::shared_ptr<ObjectHandle> owner;
        std::string name;
        double deadline;
        int frame;
        std::function<void()> call;
    };
    using TimedQueue = std::priority_queue<Timed, std::vector<Timed>, std::greater<>>;

    void RunTimed(TimedQueue& queue, double now);
    void DrainAll();

    World* _world;
    static inline Scheduler* _latest = nullptr;
    // The frame waits, and a second buffer that keeps its capacity from frame to frame.
    std::vector<Waiter> _frames;
    std::vector<Waiter> _framesSwap;
    TimedQueue _scaled;
    TimedQueue _realtime;
    std::vector<Waiter> _fixed;
    std::vector<Waiter> _endOfFrame;
    std::vector<Conditional> _conditions;
    std::vector<Invocation> _invokes;
    std::vector<std::weak_ptr<CoroutineRoot>> _started;
    uint64_t _order = 0;
    uint64_t _nextInvoke = 1;
};

} // namespace engine
