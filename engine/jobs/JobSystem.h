#pragma once

#include "engine/core/World.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace engine {

namespace detail {
struct JobState;
}

// A scheduled job. A default handle is complete. IsCompleted: the job has run.
// Complete: waits for it (main thread; idempotent); a job's exception is logged there.
class JobHandle {
public:
    JobHandle() = default;
    bool IsCompleted() const;
    void Complete();
    // A handle that completes when both (all) have completed.
    static JobHandle CombineDependencies(JobHandle a, JobHandle b);
    static JobHandle CombineDependencies(std::initializer_list<JobHandle> handles);

private:
    friend class JobSystem;
    explicit JobHandle(std::shared_ptr<detail::JobState> state) : _state(std::move(state)) {}
    std::shared_ptr<detail::JobState> _state;
};

// The worker pool (oneTBB) of the current world. Jobs are pure computation over their
// own buffers: no engine objects, no physics queries. Every handle still pending is
// completed at the start of the fixed-step phase and before each physics step.
class JobSystem final : public WorldSystem {
public:
    explicit JobSystem(World& world);
    ~JobSystem() override;

    int Order() const override { return -300; }
    void OnFixedPhaseBegin() override { CompleteAll(); }
    void OnBeforePhysicsStep() override { CompleteAll(); }
    void OnShutdown() override { CompleteAll(); }

    // Runs `work` on a worker once `dependsOn` has completed.
    static JobHandle Schedule(std::function<void()> work, JobHandle dependsOn = {});
    // Runs body(i) for i in [0, length) on the workers, in batches of about batchSize.
    static JobHandle ScheduleParallelFor(int length, int batchSize, std::function<void(int)> body,
                                         JobHandle dependsOn = {});
    // Struct jobs: a copy of `job` runs job.Execute() / job.Execute(index).
    template <class Job>
    static JobHandle ScheduleJob(Job job, JobHandle dependsOn = {}) {
        return Schedule([job = std::move(job)]() mutable { job.Execute(); }, std::move(dependsOn));
    }
    template <class Job>
    static JobHandle ScheduleJobParallel(Job job, int length, int batchSize, JobHandle dependsOn = {}) {
        auto shared = std::make_shared<Job>(std::move(job));
        return ScheduleParallelFor(
            length, batchSize, [shared](int index) { shared->Execute(index); }, std::move(dependsOn));
    }
    // Completes every pending handle of the current world.
    static void CompleteAll();

    int workerCount() const;
    int pendingCount() const { return static_cast<int>(_pending.size()); }

private:
    friend class JobHandle;
    struct Pool;
    JobHandle Add(std::function<void()> work, std::initializer_list<const JobHandle*> dependencies);
    void Submit(const std::shared_ptr<detail::JobState>& state);
    void Run(const std::shared_ptr<detail::JobState>& state);
    void CompleteAllHere();

    std::unique_ptr<Pool> _pool;
    std::vector<std::shared_ptr<detail::JobState>> _pending;
};

} // namespace engine
