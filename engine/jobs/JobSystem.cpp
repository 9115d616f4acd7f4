/*
 * Queues work on a oneTBB arena and lets handles wait for it, with dependencies kept as a counter
 * and a list on each job's shared state. Add links a new job to its unfinished dependencies, and
 * the job goes to Submit when its counter reaches zero, from Add itself or from the Run of the
 * last dependency. Run stores the outcome, wakes waiters and releases dependents. The states also
 * collect in a pending list that CompleteAllHere drains; the list has no lock, so scheduling and
 * draining must not overlap.
 */
#include "engine/jobs/JobSystem.h"

#include "engine/core/Log.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include <fmt/format.h>

namespace engine {

namespace detail {
// One job's state, shared by its handles, the pending list, the task in the arena and the
// dependents lists of jobs it waits for. The last owner frees it, so dropping a handle does not
// cancel the job.
struct JobState {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false; // under mutex
    std::atomic<bool> doneFlag{false};
    std::vector<std::shared_ptr<JobState>> dependents; // under mutex
    // Unfinished dependencies, plus one while Add is still linking them.
    std::atomic<int> waitingFor{0};
    // Written by Run before done is set under the mutex, so a waiter that has seen done can read
    // it.
    std::exception_ptr error;
    bool reported = false;
};
} // namespace detail

struct JobSystem::Pool {
    tbb::task_arena arena;
    // Jobs handed to the arena that have not finished; the pool waits for them before it goes.
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable idle;
};

bool JobHandle::IsCompleted() const {
    // The acquire pairs with the release store in Run: after true, the caller also sees what the
    // job wrote.
    return !_state || _state->doneFlag.load(std::memory_order_acquire);
}

void JobHandle::Complete() {
    if (!_state) return;
    std::unique_lock lock(_state->mutex);
    _state->finished.wait(lock, [&] { return _state->done; });
    // The flag belongs to the shared state, so copies of a handle log a failure once between them.
    if (_state->error && !_state->reported) {
        _state->reported = true;
        try {
            std::rethrow_exception(_state->error);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("A job failed: {}", e.what()));
        } catch (...) {
            Log::Error("A job failed with an unknown exception");
        }
    }
}

JobHandle JobHandle::CombineDependencies(JobHandle a, JobHandle b) {
    return CombineDependencies({std::move(a), std::move(b)});
}

JobHandle JobHandle::CombineDependencies(std::initializer_list<JobHandle> handles) {
    JobHandle combined;
    for (const JobHandle& handle : handles) {
        if (handle.IsCompleted()) continue;
        // Each unfinished handle adds an empty job that waits for it and for the chain so far.
        // Unfinished a, b and c give three jobs, the last finishing after all of them. If all are
        // complete, the result is a default handle.
        combined = World::Current().System<JobSystem>().Add([] {}, {&combined, &handle});
    }
    return combined;
}

JobSystem::JobSystem(World&) : _pool(std::make_unique<Pool>()) {}

JobSystem::~JobSystem() {
    CompleteAllHere();
    std::unique_lock lock(_pool->mutex);
    _pool->idle.wait(lock, [&] { return _pool->running.load() == 0; });
}

int JobSystem::workerCount() const {
    return _pool->arena.max_concurrency();
}

JobHandle JobSystem::Add(std::function<void()> work, std::initializer_list<const JobHandle*> dependencies) {
    auto state = std::make_shared<detail::JobState>();
    state->work = std::move(work);
    // The extra one stands for Add. With two unfinished dependencies the count goes to 3, and
    // Add's own decrement leaves 2. Without it, a dependency that finished during the loop could
    // bring the count to zero and submit the job before the rest were linked.
    state->waitingFor.store(1);
    for (const JobHandle* dependency : dependencies) {
        if (!dependency || !dependency->_state) continue;
        detail::JobState& other = *dependency->_state;
        // Run sets done and takes the list under this same mutex, so the new job is either in the
        // list in time or sees done and does not wait.
        std::lock_guard lock(other.mutex);
        if (other.done) continue;
        other.dependents.push_back(state);
        state->waitingFor.fetch_add(1);
    }
    _pending.push_back(state);
    if (state->waitingFor.fetch_sub(1) == 1) Submit(state);
    return JobHandle(state);
}

void JobSystem::Submit(const std::shared_ptr<detail::JobState>& state) {
    _pool->running.fetch_add(1);
    _pool->arena.enqueue([this, state] { Run(state); });
}

void JobSystem::Run(const std::shared_ptr<detail::JobState>& state) {
    try {
        if (state->work) state->work();
    } catch (...) {
        state->error = std::current_exception();
    }
    // Drops the captures before the job counts as done, so buffers they kept alive are released
    // before a waiter continues.
    state->work = nullptr;
    std::vector<std::shared_ptr<detail::JobState>> dependents;
    {
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->doneFlag.store(true, std::memory_order_release);
        dependents.swap(state->dependents);
    }
    state->finished.notify_all();
    // Dependents run even if this job threw; an error is not passed on. They are submitted before
    // this job leaves the running count, so the count cannot touch zero in the middle of a chain.
    for (const auto& dependent : dependents) {
        if (dependent->waitingFor.fetch_sub(1) == 1) Submit(dependent);
    }
    if (_pool->running.fetch_sub(1) == 1) {
        std::lock_guard lock(_pool->mutex);
        _pool->idle.notify_all();
    }
}

JobHandle JobSystem::Schedule(std::function<void()> work, JobHandle dependsOn) {
    return World::Current().System<JobSystem>().Add(std::move(work), {&dependsOn});
}

JobHandle JobSystem::ScheduleParallelFor(int length, int batchSize, std::function<void(int)> body,
                                         JobHandle dependsOn) {
    if (length <= 0) return JobHandle();
    // TBB needs a positive grain, so zero or less becomes 1. With 32, a range of 32 or fewer
    // indices is not split further.
    int grain = batchSize > 0 ? batchSize : 1;
    auto work = [length, grain, body = std::move(body)] {
        tbb::parallel_for(tbb::blocked_range<int>(0, length, static_cast<size_t>(grain)),
                          [&](const tbb::blocked_range<int>& range) {
                              for (int i = range.begin(); i != range.end(); ++i)
                                  body(i);
                          });
    };
    return World::Current().System<JobSystem>().Add(std::move(work), {&dependsOn});
}

void JobSystem::CompleteAll() {
    if (!World::HasCurrent()) return;
    if (auto* system = World::Current().FindSystem<JobSystem>()) system->CompleteAllHere();
}

void JobSystem::CompleteAllHere() {
    while (!_pending.empty()) {
        std::vector<std::shared_ptr<detail::JobState>> pending;
        // Swapping first lets jobs added during the waits gather in the emptied list, which the
        // outer loop then picks up.
        pending.swap(_pending);
        for (auto& state : pending)
            JobHandle(state).Complete();
    }
}

} // namespace engine
