/*
 * Runs tweens in a test world one frame at a time and compares the written values, the callbacks
 * and the handle's state with results worked out by hand. Many tests go through Value::To, whose
 * setter stores the number and counts the write, so a test can also tell that nothing was written.
 * Thirty default frames make half a second, which puts a one second Linear tween half way. Two
 * small components probe the order inside a frame: Update, then the tween step, then LateUpdate.
 * The last test closes its world early to see what becomes of a waiting coroutine.
 */
#include "engine/tween/Tweens.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;

namespace {

constexpr float kFrame = TestWorld::kFrame;

// A float the tests tween, counting every write.
struct Value {
    float value = 0;
    int writes = 0;
    // Both lambdas hold the address of this Value and not a copy, so it must stay in place and
    // alive for as long as the tween may read or write it.
    Tween To(float end, float duration) {
        return Tweens::To<float>([this] { return value; },
                                 [this](float v) {
                                     value = v;
                                     ++writes;
                                 },
                                 end, duration);
    }
};

class TweenTest : public ::testing::Test {
protected:
    TestWorld world;
    // GoogleTest builds a new fixture for each test, so the value and its write count start from
    // zero every time.
    Value x;
};

} // namespace

// With no SetEase the default curve applies: OutQuad is 1 - (1 - t)^2, which at t = 0.5 gives
// 0.75, so 7.5 of 10. The end is compared exactly, because the last write must be the end value
// itself and not a rounded blend.
TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    x.To(10.0f, 1.0f);
    world.Frames(30); // 0.5 s
    EXPECT_NEAR(x.value, 7.5f, 1e-3f);
    world.Frames(30);
    EXPECT_EQ(x.value, 10.0f);
}

// Five tweens share the same 30 frames, and each has to sit at the midpoint of its own start and
// end. Black and white both have alpha 1, so the blended colour keeps alpha 1 while its other
// channels reach 0.5.
TEST_F(TweenTest, EveryValueFormBlendsFromItsStart) {
    Vector2 v2(0, 0);
    Vector3 v3(0, 0, 0);
    Color color = Color::black;
    Transform& t = world.Create("mover").transform();
    t.SetPosition(Vector3(0, 0, 10));

    Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(2, 4), 1.0f).SetEase(Ease::Linear);
    Tweens::To<Vector3>([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3(2, 4, 6), 1.0f)
        .SetEase(Ease::Linear);
    Tweens::To<Color>([&] { return color; }, [&](Color c) { color = c; }, Color::white, 1.0f)
        .SetEase(Ease::Linear);
    Tweens::Move(t, Vector3(10, 0, 10), 1.0f).SetEase(Ease::Linear);
    Tweens::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear);
    world.Frames(30);

    EXPECT_EQ(v2, Vector2(1, 2));
    EXPECT_EQ(v3, Vector3(1, 2, 3));
    EXPECT_EQ(color, Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(t.position(), Vector3(5, 0, 10));
    EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));
}

// The end is in the parent's space: half way the child is at (0, 1, 0) locally, and the parent's
// 100 on x shows up only in the world position.
TEST_F(TweenTest, LocalMoveFollowsTheParent) {
    Transform& parent = world.Create("parent").transform();
    parent.SetPosition(Vector3(100, 0, 0));
    Transform& child = world.Create("child", &parent).transform();
    Tweens::LocalMove(child, Vector3(0, 2, 0), 1.0f).SetEase(Ease::Linear);
    world.Frames(30);
    EXPECT_EQ(child.localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(child.position(), Vector3(100, 1, 0));
}

TEST_F(TweenTest, CustomEaseAndRelativeEnd) {
    x.value = 2;
    // SetRelative makes 4 a distance from the start, so the tween ends at 2 + 4 = 6. The cubic
    // gives 0.5^3 = 0.125 at half time, hence 2.5 there.
    x.To(4.0f, 1.0f).SetRelative().SetEase([](float t) { return t * t * t; });
    world.Frames(30);
    EXPECT_NEAR(x.value, 2.0f + 4.0f * 0.125f, 1e-3f);
    world.Frames(30);
    EXPECT_EQ(x.value, 6.0f);
}

TEST_F(TweenTest, CompletesInTheFrameItsDurationIsReached) {
    // Frame times are floats whose sums land a hair on either side of the duration.
    struct Case {
        float frameTime;
        int frames; // frames of that length in 0.5 s
    };
    for (const Case c : {Case{1.0f / 60.0f, 30}, Case{0.02f, 25}, Case{0.1f, 5}, Case{1.0f / 30.0f, 15}}) {
        int completed = 0;
        Value v;
        v.To(1.0f, 0.5f).OnComplete([&] { ++completed; });
        // One frame short of the duration must not complete and the next one must, although the
        // summed floats may miss 0.5 slightly. With 0.02 s frames that means 24 frames without
        // completion and the 25th with it.
        world.Frames(c.frames - 1, c.frameTime);
        EXPECT_EQ(completed, 0) << "frame time " << c.frameTime;
        world.Frames(1, c.frameTime);
        EXPECT_EQ(completed, 1) << "frame time " << c.frameTime;
        EXPECT_EQ(v.value, 1.0f);
    }
}

TEST_F(TweenTest, UnscaledTimeRunsAtTimeScaleZeroWhileScaledWaits) {
    Value scaled;
    Value unscaled;
    scaled.To(1.0f, 1.0f).SetEase(Ease::Linear);
    unscaled.To(1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    // Set after both tweens were made, so the time scale is seen to act on tweens already running.
    // SetUpdate(true) is what exempts the second one.
    Time::SetTimeScale(0);
    world.Frames(30);
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_NEAR(unscaled.value, 0.5f, 1e-3f);

    // Half a second of real frames at scale 0.5 is 0.25 s of scaled time, so the scaled tween
    // reaches 0.25. The unscaled one has had its full second by now.
    Time::SetTimeScale(0.5f);
    world.Frames(30);
    EXPECT_NEAR(scaled.value, 0.25f, 1e-3f);
    EXPECT_EQ(unscaled.value, 1.0f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    x.To(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    world.Frames(15);
    EXPECT_EQ(x.writes, 0) << "nothing is written during the delay";
    x.value = 4; // moved by someone else meanwhile
    // The first 15 frames use up the rest of the delay and the other 30 run half the tween.
    // Starting from 4, half way to 10 is 4 + 6 * 0.5 = 7; a start read when the tween was made
    // would give 5.
    world.Frames(15 + 30);
    EXPECT_NEAR(x.value, 7.0f, 1e-3f) << "half way from the value at the end of the delay";
}

// Covers both sides of the first advance: the tween is active and unwritten before it, finished
// after it, and later frames neither write again nor repeat the callback.
TEST_F(TweenTest, ZeroDurationCompletesAtItsFirstAdvance) {
    int completed = 0;
    Tween tween = x.To(5.0f, 0.0f).OnComplete([&] { ++completed; });
    // Settings are made after the call that starts it, so it ends at the next advance.
    EXPECT_EQ(x.value, 0.0f);
    EXPECT_TRUE(tween.IsActive());
    Time::SetTimeScale(0); // needs no time, so even a paused game completes it
    world.Frames(1);
    EXPECT_EQ(x.value, 5.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
    world.Frames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(x.writes, 1);
}

namespace {
// Starts a tween in Update and reads the value in LateUpdate of the same frame.
class StartsInUpdate : public Component {
public:
    Value* target = nullptr;
    float duration = 0;
    // A negative number means not read yet, so only the first LateUpdate records a value. This
    // works because the values tweened here never go below zero.
    float seenInLateUpdate = -1;
    bool started = false;
    void Update() override {
        // Update runs every frame, and without this flag each one would start another tween on the
        // same target.
        if (started) return;
        started = true;
        target->To(5.0f, duration).SetEase(Ease::Linear);
    }
    void LateUpdate() override {
        if (seenInLateUpdate < 0) seenInLateUpdate = target->value;
    }
};
} // namespace

TEST_F(TweenTest, ATweenStartedDuringAFrameStartsFromThatMoment) {
    struct Case {
        float duration;
        float afterFirstFrame; // read in LateUpdate of the frame that started it
    };
    const Case cases[] = {
        {0.0f, 5.0f}, // a zero duration completes in that same frame's tween step
        {1.0f, 0.0f}, // the frame's time had passed before the tween was made
    };
    for (const Case& c : cases) {
        // A new world for each case makes the starter's Update run in the first frame it is
        // advanced.
        TestWorld local;
        Value value;
        auto& starter = local.Create("starter").AddComponent<StartsInUpdate>();
        starter.target = &value;
        starter.duration = c.duration;
        local.Frames(1);
        EXPECT_EQ(starter.seenInLateUpdate, c.afterFirstFrame) << "duration " << c.duration;
        local.Frames(30);
        // The one second tween gained nothing in its first frame, so the 30 frames since then put
        // it at 5 * 0.5 = 2.5. Had it counted the frame that made it, 31 frames would give about
        // 2.58.
        EXPECT_NEAR(value.value, c.duration > 0 ? 2.5f : 5.0f, 1e-3f) << "duration " << c.duration;
    }
}

// Three rounds of 0.5 s take 90 frames. OnUpdate is counted once for each of them across the
// rounds, while OnComplete waits for the end of the third and does not come again in the frames
// after it.
TEST_F(TweenTest, OnCompleteRunsOnceAfterTheLastRound) {
    int completed = 0;
    int updates = 0;
    x.To(1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completed; }).OnUpdate([&] {
        ++updates;
    });
    world.Frames(60); // 1 s: two of the three rounds
    EXPECT_EQ(completed, 0);
    EXPECT_NEAR(x.value, 0.0f, 1e-3f) << "a Restart round begins at the start again";
    world.Frames(30);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(x.value, 1.0f);
    EXPECT_EQ(updates, 90);
    world.Frames(30);
    EXPECT_EQ(completed, 1);
}

// At 15 frames the value is 2.5. A plain Kill leaves it there without the callback; Kill(true)
// writes the end value and runs OnComplete before it returns, since no frame passes ahead of the
// checks.
TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    struct Case {
        bool complete;
        float value;
        int completed;
    };
    for (const Case c : {Case{false, 2.5f, 0}, Case{true, 10.0f, 1}}) {
        Value v;
        int completed = 0;
        Tween tween = v.To(10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
        world.Frames(15);
        tween.Kill(c.complete);
        EXPECT_NEAR(v.value, c.value, 1e-3f);
        EXPECT_EQ(completed, c.completed);
        EXPECT_FALSE(tween.IsActive());
        tween.Kill(true); // a finished tween ignores everything
        world.Frames(30);
        EXPECT_NEAR(v.value, c.value, 1e-3f);
        EXPECT_EQ(completed, c.completed);
    }
}

// Ten frames are well inside the one second delay, so the tween has not begun to move. Completing
// it still writes the end value and runs the callback at once.
TEST_F(TweenTest, KillCompleteDuringTheDelayJumpsToTheEnd) {
    int completed = 0;
    Tween tween = x.To(3.0f, 1.0f).SetDelay(1.0f).OnComplete([&] { ++completed; });
    world.Frames(10);
    tween.Kill(true);
    EXPECT_EQ(x.value, 3.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, YoyoComesBackAndInfiniteLoopsNeverComplete) {
    Transform& t = world.Create("pulse").transform();
    // The loop count takes in the way back: 2 Yoyo rounds are one trip from 1 to 2 and one from 2
    // to 1, each 0.5 s long.
    Tween pulse = Tweens::Scale(t, 2.0f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    world.Frames(45); // 0.75 s: half way back
    EXPECT_EQ(t.localScale(), Vector3(1.5f, 1.5f, 1.5f));
    world.Frames(15);
    EXPECT_EQ(t.localScale(), Vector3::one) << "an even number of Yoyo rounds ends where it began";
    EXPECT_FALSE(pulse.IsActive());

    bool completed = false;
    Tween forever = x.To(1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        completed = true;
    });
    // 10.25 s is 20.5 rounds of 0.5 s. After an even 20 the value is back at 0 and heading for 1,
    // so half a round further it is 0.5. The tolerance is wider because more than 600 frame times
    // add up.
    world.Seconds(10.25f);
    EXPECT_TRUE(forever.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_NEAR(x.value, 0.5f, 1e-2f);
}

// A paused tween stays active but does not play. The 30 paused frames count for nothing: 15 frames
// before and 15 after make 0.5 s, hence 0.5 at the end.
TEST_F(TweenTest, PauseHoldsTheValue) {
    Tween tween = x.To(1.0f, 1.0f).SetEase(Ease::Linear);
    world.Frames(15);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    world.Frames(30);
    EXPECT_NEAR(x.value, 0.25f, 1e-3f);
    tween.Play();
    world.Frames(15);
    EXPECT_NEAR(x.value, 0.5f, 1e-3f);
}

TEST_F(TweenTest, TwoTweensOnOnePropertyBothRun) {
    int completed = 0;
    Tween first = x.To(10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Tween second = x.To(-10.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    world.Frames(15);
    EXPECT_TRUE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    // Each frame both write; the one started last writes last.
    EXPECT_EQ(x.writes, 30);
    // The second tween ends in frame 30. The first writes 5 in that frame, but the second writes
    // after it, so -10 is what remains.
    world.Frames(15);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(x.value, -10.0f);
    // With the second tween gone, the first is alone at 31 of its 60 frames and writes about 5.17.
    // The earlier -10 has no effect on it, as the start was read once.
    world.Frames(1);
    EXPECT_GT(x.value, -10.0f) << "the first goes on from its own start";
    world.Frames(29);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(x.value, 10.0f);
}

// 720 degrees is the same orientation as 0. Fast goes only from orientation to orientation and so
// does not turn at all, while FastBeyond360 makes both full turns. Each mode must end at identity,
// so only the sum of the turning tells them apart.
TEST_F(TweenTest, RotateModes) {
    struct Case {
        RotateMode mode;
        float totalTurn;
    };
    for (const Case c : {Case{RotateMode::Fast, 0.0f}, Case{RotateMode::FastBeyond360, 720.0f}}) {
        Transform& t = world.Create("spinner").transform();
        Tweens::LocalRotate(t, Vector3(0, 720, 0), 1.0f, c.mode).SetEase(Ease::Linear);
        float turned = 0;
        Vector3 last = t.forward();
        for (int i = 0; i < 60; ++i) {
            world.Frames(1);
            // Angle gives no direction, so the steps have to be small to add up to the true turn.
            // Here 720 degrees over 60 frames is 12 degrees a frame.
            turned += Vector3::Angle(last, t.forward());
            last = t.forward();
        }
        EXPECT_NEAR(turned, c.totalTurn, 0.5f) << "mode " << static_cast<int>(c.mode);
        EXPECT_NEAR(Quaternion::Angle(t.localRotation(), Quaternion::identity), 0.0f, 0.05f);
    }
}

TEST_F(TweenTest, RotateTakesTheShortWayAndRelativeTurnsAboutItsOwnAxes) {
    Transform& t = world.Create("turret").transform();
    t.SetRotation(Quaternion::Euler(0, 350, 0));
    // From 350 to 10 the short way is 20 degrees, so half way is 0. The long way of 340 degrees
    // would pass 180 at that moment.
    Tweens::Rotate(t, Quaternion::Euler(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    world.Frames(30);
    EXPECT_NEAR(Quaternion::Angle(t.rotation(), Quaternion::identity), 0.0f, 0.05f) << "through 0, not 180";

    Transform& tilted = world.Create("tilted").transform();
    tilted.SetLocalRotation(Quaternion::Euler(90, 0, 0)); // nose down
    // The turn has to be applied in the object's own frame. Made about the parent's z axis
    // instead, the same 360 degrees would swing the nose from down round through the sides and up.
    Tweens::LocalRotate(tilted, Vector3(0, 0, 360), 1.0f, RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Ease::Linear);
    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        // Rolling about its own forward axis keeps the nose pointing down the whole way.
        ASSERT_EQ(tilted.forward(), Vector3::down) << "frame " << i;
    }
}

TEST_F(TweenTest, AwaitableFromATask) {
    GameObject& owner = world.Create("owner");
    std::vector<std::string> log;
    // The coroutine reaches log through the lambda object, which is not copied into its frame, so
    // the lambda must outlive every task it starts. The tween is a parameter and is kept in the
    // frame.
    auto run = [&](Tween tween) -> Task<> {
        log.push_back("start");
        co_await tween.Await();
        log.push_back(tween.IsActive() ? "active" : "done");
    };
    run(x.To(1.0f, 0.5f)).Forget(&owner);
    // The tween takes 30 frames. After 29 the coroutine still waits, and in the 30th it goes on
    // with a handle that is already inactive, which is why it logs done and not active.
    world.Frames(29);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    world.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "done"}));

    // A kill lets the awaiter go too; a finished or empty handle goes on at once.
    log.clear();
    Tween killed = x.To(0.0f, 5.0f);
    run(killed).Forget(&owner);
    // No frame runs between this call and the check, so the awaiter has to resume inside Kill
    // itself.
    killed.Kill();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "done"}));
    log.clear();
    run(Tween()).Forget(&owner);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "done"}));
}

namespace {
// Destroys another object in Update and reads its position in LateUpdate, after the tween
// step of the same frame and before the object is torn down.
class Destroyer : public Component {
public:
    Transform* victim = nullptr;
    int destroyAtFrame = 0;
    Vector3 seen;
    bool checked = false;
    void Update() override {
        // The object has to stay readable after this call, because LateUpdate of the same frame
        // still asks for its position.
        if (Time::frameCount() == destroyAtFrame) Object::Destroy(victim->gameObject());
    }
    void LateUpdate() override {
        if (Time::frameCount() == destroyAtFrame) {
            seen = victim->position();
            checked = true;
        }
    }
};
} // namespace

TEST_F(TweenTest, KilledWithItsTarget) {
    GameObject& mover = world.Create("mover");
    Transform& t = mover.transform();
    Tween move = Tweens::Move(t, Vector3(10, 0, 0), 1.0f);
    int completed = 0;
    move.OnComplete([&] { ++completed; });
    auto& destroyer = world.Create("destroyer").AddComponent<Destroyer>();
    destroyer.victim = &t;
    world.Frames(10);
    Vector3 before = t.position();
    ASSERT_GT(before.x, 0.0f);
    // One more than the current count names the frame that the next Frames(1) runs. The check of
    // the destroyer's flag matters, since otherwise the default position could be compared without
    // having been read.
    destroyer.destroyAtFrame = Time::frameCount() + 1;
    world.Frames(1);
    ASSERT_TRUE(destroyer.checked);
    EXPECT_EQ(destroyer.seen, before) << "the tween step after the Destroy call left the object alone";
    EXPECT_FALSE(move.IsActive());
    world.Frames(60);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Getter and setter lambdas name no object, so SetTarget is what ties this tween's life to the
// component.
TEST_F(TweenTest, ABoundGetterSetterTweenNeverWritesAfterItsTargetIsDestroyed) {
    GameObject& holder = world.Create("holder");
    auto& part = holder.AddComponent<Component>();
    Tween tween = x.To(1.0f, 1.0f).SetTarget(part);
    world.Frames(10);
    int writes = x.writes;
    Object::Destroy(part); // the component only; its object lives on
    EXPECT_FALSE(tween.IsActive()) << "over from the Destroy call, like the target's Refs";
    // On a live tween this would write the end value, so the unchanged write count also shows that
    // completing cannot revive it.
    tween.Kill(true);
    world.Frames(60);
    EXPECT_EQ(x.writes, writes);
}

// Kill by target returns how many tweens it stopped: the move and the scale of a, but not the move
// of b. A second call finds none and returns 0, even when asked to complete them.
TEST_F(TweenTest, KillByTargetStopsEveryTweenOfIt) {
    Transform& a = world.Create("a").transform();
    Transform& b = world.Create("b").transform();
    Tweens::Move(a, Vector3(1, 0, 0), 1.0f);
    Tweens::Scale(a, 2.0f, 1.0f);
    Tween other = Tweens::Move(b, Vector3(1, 0, 0), 1.0f);
    world.Frames(1);
    EXPECT_TRUE(Tweens::IsTweening(a));
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FALSE(Tweens::IsTweening(a));
    Vector3 frozen = a.position();
    world.Frames(10);
    EXPECT_EQ(a.position(), frozen);
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(Tweens::Kill(a, true), 0);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    // A chain: each completion starts the next step, as sequences in the game do.
    std::vector<float> steps;
    // The callback captures step by value because the parameter is gone by the time the tween
    // completes. It captures next by reference, so next has to live until the chain stops at step
    // 3.
    std::function<void(int)> next = [&](int step) {
        if (step == 3) return;
        x.To(static_cast<float>(step + 1), 0.1f).OnComplete([&, step] {
            steps.push_back(x.value);
            next(step + 1);
        });
    };
    next(0);
    Tween victim = Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 5.0f);
    Value watcher;
    watcher.To(1.0f, 0.05f).OnComplete([&] { victim.Kill(); });
    // The three steps need about 0.3 s and the watcher kills the victim at about 0.05 s. The
    // victim would otherwise last 5 s, so the count of zero after one second depends on that kill.
    world.Seconds(1.0f);
    EXPECT_EQ(steps, (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(TweenShutdownTest, AnAwaiterIsNotLeftHangingWhenTheWorldCloses) {
    // The coroutine frame owns a sentinel: it must be released with the world, not leaked.
    struct Sentinel {
        int* released;
        ~Sentinel() { ++*released; }
    };
    // Declared outside the block because the sentinel's destructor writes to it while the world
    // closes.
    int released = 0;
    {
        TestWorld world;
        GameObject& owner = world.Create("owner");
        Value v;
        // Endless loops mean the tween never completes, so only the closing of the world can end
        // the wait.
        Tween forever = v.To(1.0f, 1.0f).SetLoops(-1);
        auto wait = [](Tween tween, int* counter) -> Task<> {
            Sentinel sentinel{counter};
            co_await tween.Await();
        };
        wait(forever, &released).Forget(&owner);
        world.Frames(5);
        EXPECT_EQ(released, 0);
    }
    EXPECT_EQ(released, 1);
}
