/*
 * Checks how jobs are scheduled, ordered and finished, and how the shared buffers they work on
 * behave. Work goes in through the static scheduling calls and comes back as a handle, which a
 * test completes before it reads what the job wrote. The exception is the fixed-step test, where
 * the world itself has to finish the job. Sleeps and a release flag hold jobs open, so that a
 * missing wait shows up as a failure.
 */
#include "engine/jobs/JobSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/jobs/NativeArray.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace engine::testing {
namespace {

// The nearest other point of each point (the magnet search's shape of work).
struct NearestJob {
    // Copies of an array share one buffer, so a job passed by value still writes into the caller's
    // results.
    NativeArray<Vector3> points;
    NativeArray<int> nearest;
    // Reads the shared points and writes only its own slot, so different indices can run at once
    // without a lock. The comparison is strict, so on a tie the lowest index wins, whatever the
    // thread. A lone point has no neighbour and gets -1.
    void Execute(int index) {
        float best = std::numeric_limits<float>::max();
        int found = -1;
        for (int j = 0; j < points.Length(); ++j) {
            if (j == index) continue;
            float d = (points[j] - points[index]).SqrMagnitude();
            if (d < best) {
                best = d;
                found = j;
            }
        }
        nearest[index] = found;
    }
};

TEST(JobSystem, AParallelJobOverPersistentBuffersMatchesTheSerialRun) {
    TestWorld world;
    const int count = 3000;
    NativeArray<Vector3> points(count, Allocator::Persistent);
    for (int i = 0; i < count; ++i)
        points[i] =
            Vector3(Random::Range(-50.0f, 50.0f), Random::Range(-50.0f, 50.0f), Random::Range(-50.0f, 50.0f));
    NativeArray<int> parallel(count), serial(count);
    JobHandle handle = JobSystem::ScheduleJobParallel(NearestJob{points, parallel}, count, 64);
    // Runs on this thread while the parallel job may still be going. Both only read the points and
    // each has its own output, so they do not disturb each other.
    NearestJob reference{points, serial};
    for (int i = 0; i < count; ++i)
        reference.Execute(i);
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(parallel[i], serial[i]) << i;
    EXPECT_GT(world.world().System<JobSystem>().workerCount(), 0);
    points.Dispose();
    parallel.Dispose();
    serial.Dispose();
}

TEST(JobSystem, HandlesWaitForTheirDependenciesAndCompleteIdempotently) {
    TestWorld world;
    EXPECT_TRUE(JobHandle().IsCompleted());
    JobHandle().Complete();
    std::atomic<bool> release{false};
    std::atomic<int> order{0};
    int firstAt = -1, secondAt = -1;
    // Held open until release is set, so the handles below are sure to be unfinished when checked,
    // however the threads are scheduled. The jobs capture locals by reference and must end before
    // the test returns.
    JobHandle first = JobSystem::Schedule([&] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        firstAt = order.fetch_add(1);
    });
    JobHandle second = JobSystem::Schedule([&] { secondAt = order.fetch_add(1); }, first);
    JobHandle both = JobHandle::CombineDependencies(first, second);
    // Gives the second job time to start too early if its dependency were ignored. It would then
    // draw 0 from the counter instead of 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    EXPECT_FALSE(both.IsCompleted());
    release = true;
    both.Complete();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_EQ(firstAt, 0);
    EXPECT_EQ(secondAt, 1);
    second.Complete();
    second.Complete();
}

TEST(JobSystem, PendingJobsCompleteBeforeTheFixedStepPhase) {
    TestWorld world;
    struct Reader : Component {
        JobHandle job;
        int completedAtFixedUpdate = 0;
        int fixedUpdates = 0;
        void FixedUpdate() override {
            ++fixedUpdates;
            // Samples the handle from inside the step, so the sum matches the number of steps only
            // if the job was done each time.
            completedAtFixedUpdate += job.IsCompleted() ? 1 : 0;
        }
    };
    auto& reader = world.Create("Reader").AddComponent<Reader>();
    std::atomic<bool> ran{false};
    // The test never calls Complete on this handle. The 30 ms sleep makes the job outlast a step
    // that fails to wait for it.
    reader.job = JobSystem::Schedule([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ran = true;
    });
    world.FixedSteps(1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(reader.fixedUpdates, 1);
    EXPECT_EQ(reader.completedAtFixedUpdate, 1);
    EXPECT_EQ(world.world().System<JobSystem>().pendingCount(), 0);
}

TEST(JobSystem, AFailingJobIsLoggedWhenCompleted) {
    TestWorld world;
    JobHandle handle = JobSystem::Schedule([] { throw std::runtime_error("no magnets"); });
    handle.Complete();
    // The error belongs to the first call. Completing again must not log it twice, hence the count
    // of 1.
    handle.Complete();
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "no magnets"));
    EXPECT_EQ(world.log().Count(LogLevel::Error), 1);
}

TEST(NativeArray, CopiesShareTheBufferUntilDisposed) {
    NativeArray<int> buffer(4);
    EXPECT_EQ(buffer[3], 0); // cleared
    NativeArray<int> copy = buffer;
    copy[2] = 7;
    EXPECT_EQ(buffer[2], 7);
    EXPECT_THROW(buffer[4], std::out_of_range);
    EXPECT_THROW(buffer[-1], std::out_of_range);
    // Disposing through one handle empties the other too, so copy reports no length and throws on
    // access.
    buffer.Dispose();
    EXPECT_FALSE(buffer.IsCreated());
    EXPECT_FALSE(copy.IsCreated());
    EXPECT_EQ(copy.Length(), 0);
    EXPECT_THROW(copy[0], std::logic_error);
    buffer.Dispose();
    EXPECT_FALSE(NativeArray<float>().IsCreated());
}

} // namespace
} // namespace engine::testing
