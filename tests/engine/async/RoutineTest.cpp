/*
 * Checks when coroutines resume and when they are dropped, for routines started on a component and
 * for free-standing tasks. A routine or task runs until it waits, and the world's frames, its
 * fixed steps or a signal carry it on. The tests record progress in a log or a counter and compare
 * it just before and just after the moment a wait should end. The other half of the subject is
 * lifetime: a suspended coroutine must not run on after its owner or its world is gone.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Each routine writes to the log after a wait, so the log's contents and length show how far it
// got.
class Runner : public Behaviour {
public:
    std::vector<std::string> log;

    Routine Steps() {
        log.push_back("begin");
        co_await NextFrame{};
        log.push_back("frame");
        co_await Seconds(1.0);
        log.push_back("second");
    }
    Routine Scaled(double seconds) {
        co_await Seconds(seconds);
        log.push_back("scaled");
    }
    Routine Real(double seconds) {
        co_await SecondsRealtime(seconds);
        log.push_back("real");
    }
    Routine AfterStep() {
        co_await FixedStep{};
        // Recorded at the moment of resumption, since the flag would no longer tell anything once
        // the step is over.
        log.push_back(Time::inFixedTimeStep() ? "in fixed phase" : "outside");
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            log.push_back("tick");
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    TestWorld world;
    Runner& runner = world.Create("runner").AddComponent<Runner>();
};

} // namespace

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWait) {
    runner.StartRoutine(runner.Steps());
    EXPECT_EQ(runner.log, (std::vector<std::string>{"begin"}));
    world.Frames(1);
    EXPECT_EQ(runner.log.back(), "frame");
    // 0.9 s falls short of the 1 s wait; the next 0.2 s bring it to 1.1 s.
    world.Seconds(0.9f);
    EXPECT_EQ(runner.log.back(), "frame");
    world.Seconds(0.2f);
    EXPECT_EQ(runner.log.back(), "second");
}

TEST_F(RoutineTest, StoppedByDeactivationButNotByDisabling) {
    runner.StartRoutine(runner.Forever());
    world.Frames(2);
    EXPECT_EQ(runner.log.size(), 2u);
    runner.SetEnabled(false);
    world.Frames(2);
    EXPECT_EQ(runner.log.size(), 4u) << "disabling keeps routines running";
    // Unlike disabling, deactivation ends the routine for good, so the count stays at 4 even after
    // the object is active again.
    runner.gameObject().SetActive(false);
    world.Frames(2);
    EXPECT_EQ(runner.log.size(), 4u);
    runner.gameObject().SetActive(true);
    world.Frames(2);
    EXPECT_EQ(runner.log.size(), 4u) << "a stopped routine does not come back";
}

TEST_F(RoutineTest, CannotStartOnAnInactiveObject) {
    runner.gameObject().SetActive(false);
    RoutineHandle handle = runner.StartRoutine(runner.Forever());
    // A refused start gives an empty handle and a warning, not an exception.
    EXPECT_FALSE(handle);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "inactive"));
}

TEST_F(RoutineTest, ScaledAndRealtimeWaitsAtTimeScaleZero) {
    runner.StartRoutine(runner.Scaled(0.5));
    runner.StartRoutine(runner.Real(0.5));
    // Both routines are already waiting when scaled time stops. The world still advances 1 s of
    // real time, enough for the 0.5 s realtime wait, while the scaled one gets nowhere.
    Time::SetTimeScale(0);
    world.Seconds(1.0f);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"real"}));
    // With the scale back at 1 the scaled wait still needs its whole 0.5 s, which the next 0.6 s
    // cover.
    Time::SetTimeScale(1);
    world.Seconds(0.6f);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, FixedStepResumesInsideThePhysicsPhase) {
    runner.StartRoutine(runner.AfterStep());
    world.FixedSteps(1);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"in fixed phase"}));
}

TEST_F(RoutineTest, StopRoutineAndDestroy) {
    RoutineHandle forever = runner.StartRoutine(runner.Forever());
    world.Frames(1);
    runner.StopRoutine(forever);
    // Stopping also empties the caller's own handle, so it can be tested afterwards.
    EXPECT_FALSE(forever);
    world.Frames(2);
    EXPECT_EQ(runner.log.size(), 1u);

    runner.StartRoutine(runner.Forever());
    Object::Destroy(runner.gameObject());
    world.Frames(3);
    // A waiter left in the scheduler would be resumed on a destroyed component, so none may
    // remain.
    EXPECT_EQ(world.world().System<Scheduler>().waitingCount(), 0u);
}

TEST_F(RoutineTest, InvokeRunsOnceAfterItsDelayAndCanBeCancelled) {
    int calls = 0;
    runner.Invoke("Ping", 0.5f, [&] { ++calls; });
    // Adding 10 rather than 1 tells the two calls apart: if the cancelled one ran, the total would
    // be 11.
    runner.Invoke("Other", 0.5f, [&] { calls += 10; });
    runner.CancelInvoke("Other");
    EXPECT_TRUE(runner.IsInvoking("Ping"));
    world.Seconds(0.4f);
    EXPECT_EQ(calls, 0);
    world.Seconds(0.2f);
    EXPECT_EQ(calls, 1);
    world.Seconds(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, ADelayedCallSurvivesDeactivationAndDiesWithItsComponent) {
    int calls = 0;
    runner.Invoke("WhileInactive", 0.2f, [&] { ++calls; });
    runner.gameObject().SetActive(false);
    world.Seconds(0.3f);
    EXPECT_EQ(calls, 1) << "it ran on the inactive object";
    runner.gameObject().SetActive(true);
    runner.Invoke("AfterDestroy", 0.2f, [&] { calls += 10; });
    // Destroys the component alone; its object stays active, so the pending call must be tied to
    // the component itself.
    Object::Destroy(runner);
    world.Seconds(0.3f);
    EXPECT_EQ(calls, 1);
}

namespace {
Task<int> Double(int value) {
    co_await Delay(100);
    co_return value * 2;
}
Task<> Chain(std::vector<int>& out) {
    // The awaited value is ready before push_back runs, and the second Double starts only after
    // the first has finished, so the order is fixed: 4, then 10.
    out.push_back(co_await Double(2));
    co_await DelayFrames(2);
    out.push_back(co_await Double(5));
}
Task<> Throws() {
    // Puts the throw after a wait, where no caller's try block can reach it; for a forgotten task
    // the log is the place it must surface.
    co_await Yield();
    throw std::runtime_error("boom in a task");
}
// Never finishes by itself. It writes through a reference, so it has to be cancelled before the
// counter goes away.
Task<> Counts(int& count) {
    for (;;) {
        co_await Delay(10, DelayType::Realtime);
        ++count;
    }
}
} // namespace

TEST(TaskTest, AwaitedTasksReturnValuesInOrder) {
    TestWorld world;
    std::vector<int> out;
    Chain(out).Forget();
    world.Seconds(0.5f);
    EXPECT_EQ(out, (std::vector<int>{4, 10}));
}

TEST(TaskTest, ExceptionIsLoggedNotLost) {
    TestWorld world;
    Throws().Forget();
    world.Frames(2);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "boom in a task"));
}

TEST(TaskTest, CancelledWhenItsOwnerIsDestroyed) {
    TestWorld world;
    GameObject& owner = world.Create("owner");
    int count = 0;
    // Passing the owner ties the task to it; without that, the count would keep rising after the
    // destroy below.
    Counts(count).Forget(&owner);
    world.Seconds(0.1f);
    int before = count;
    EXPECT_GT(before, 0);
    Object::Destroy(owner);
    world.Seconds(0.2f);
    EXPECT_EQ(count, before);
}

TEST(TaskTest, UntilWaitsForItsCondition) {
    TestWorld world;
    bool flag = false, done = false;
    // The flags are parameters, not captures. The lambda object is a temporary that dies at the
    // end of this statement, and a resumed coroutine would then read its captures from a dead
    // object, whereas parameters live in the coroutine's own frame.
    [](bool& flag, bool& done) -> Task<> {
        co_await Until([&] { return flag; });
        done = true;
    }(flag, done)
                                      .Forget();
    world.Frames(3);
    EXPECT_FALSE(done);
    flag = true;
    world.Frames(1);
    EXPECT_TRUE(done);
}

TEST(TaskTest, SignalResumesItsWaiters) {
    TestWorld world;
    Signal done;
    int resumed = 0;
    // The signal is taken by value, so completing `done` reaches the waiters only because copies
    // share one state.
    auto waiter = [](Signal s, int& n) -> Task<> {
        co_await s;
        ++n;
    };
    waiter(done, resumed).Forget();
    waiter(done, resumed).Forget();
    EXPECT_EQ(resumed, 0);
    // Both waiters run inside this call; no frame is needed.
    done.Complete();
    EXPECT_EQ(resumed, 2);
    waiter(done, resumed).Forget(); // already complete: goes on at once
    EXPECT_EQ(resumed, 3);
}

TEST(TaskTest, ShutdownDestroysTasksWaitingOnASignalThatNeverCompletes) {
    // Static, so it outlives the world: the task's end must come from the world's shutdown and not
    // from the signal being destroyed.
    static Signal never;
    bool guardDestroyed = false;
    struct Guard {
        bool* flag;
        // Runs when the coroutine's frame is destroyed, as the body can never get past its wait.
        // The flag it writes is declared outside the block, so it still exists during the world's
        // teardown.
        ~Guard() { *flag = true; }
    };
    {
        TestWorld world;
        [](bool* flag) -> Task<> {
            Guard guard{flag};
            co_await never;
        }(&guardDestroyed)
                              .Forget();
        world.Frames(1);
        EXPECT_FALSE(guardDestroyed);
    }
    EXPECT_TRUE(guardDestroyed);
}
