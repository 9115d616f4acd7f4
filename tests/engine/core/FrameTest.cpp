/*
 * Drives a test world through a chosen number of frames of a chosen length and checks what a frame
 * does with them. Components count or log their own calls, so a test reads the frame's behaviour
 * from them afterwards. The scaled time decides how many fixed steps are owed, and requested scene
 * loads and newly made systems take effect in a later frame or step. The last tests follow values
 * that outlive a world and return to their initial value when the last running world is destroyed.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Samples the clock inside FixedUpdate, where it must show the step rather than the frame.
class StepCounter : public Component {
public:
    int fixedSteps = 0;
    int updates = 0;
    std::vector<float> fixedDeltas;
    std::vector<float> fixedTimes;
    void FixedUpdate() override {
        ++fixedSteps;
        fixedDeltas.push_back(Time::deltaTime());
        fixedTimes.push_back(Time::time());
    }
    void Update() override { ++updates; }
};

class Order : public Component {
public:
    // Must be set before the first step runs, since the callbacks dereference it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Update() override { log->push_back(tag + ".Update"); }
    void LateUpdate() override { log->push_back(tag + ".LateUpdate"); }
    void FixedUpdate() override { log->push_back(tag + ".FixedUpdate"); }
};

} // namespace

// Steps are 0.02 s long, so 60 frames of 1/60 s owe 1 / 0.02 = 50 of them. The hitch row yields 16
// because 0.3333 / 0.02 = 16.67 and only whole steps run.
TEST(FrameTest, FixedStepsOwedByScaledTime) {
    struct Case {
        float timeScale;
        int frames;
        float frameTime;
        int expectedSteps;
    };
    const Case cases[] = {
        {1.0f, 60, 1.0f / 60.0f, 50}, // one second at 60 Hz
        {0.5f, 60, 1.0f / 60.0f, 25}, // half speed
        {0.0f, 60, 1.0f / 60.0f, 0},  // paused: no steps
        {1.0f, 1, 1.0f, 16},          // a one-second hitch catches up only 0.3333 s
        {1.0f, 50, 0.02f, 50},        // frames that line up with the step
    };
    for (const Case& c : cases) {
        TestWorld world;
        auto& counter = world.Create().AddComponent<StepCounter>();
        // A frame of zero length lets the component start without owing a step, and the count is
        // reset after it, so just the frames of the case are measured.
        world.Frames(1, 0.0f); // start it
        Time::SetTimeScale(c.timeScale);
        counter.fixedSteps = 0;
        world.Frames(c.frames, c.frameTime);
        EXPECT_EQ(counter.fixedSteps, c.expectedSteps) << "scale " << c.timeScale << " frame " << c.frameTime;
    }
}

TEST(FrameTest, DeltaTimeInsideTheFixedPhaseIsTheStep) {
    TestWorld world;
    auto& counter = world.Create().AddComponent<StepCounter>();
    // A frame of 0.0333 s is longer than a step, so a frame owes one or two steps and the steps
    // span frame borders.
    world.Frames(10, 1.0f / 30.0f);
    ASSERT_FALSE(counter.fixedDeltas.empty());
    for (float dt : counter.fixedDeltas)
        EXPECT_FLOAT_EQ(dt, 0.02f);
    // Inside the phase, time is the time of that step.
    for (size_t i = 1; i < counter.fixedTimes.size(); ++i)
        EXPECT_NEAR(counter.fixedTimes[i] - counter.fixedTimes[i - 1], 0.02f, 1e-5f);
    // Once the fixed phase is over, the delta is the frame's own length again. With a time scale
    // of 0 it becomes exactly 0, while the unscaled delta keeps running.
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 30.0f, 1e-6f);
    Time::SetTimeScale(0);
    world.Frames(1, 1.0f / 30.0f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 30.0f, 1e-6f);
}

TEST(FrameTest, StepsRunInFrameOrderAndScenesArriveNextFrame) {
    TestWorld world;
    // The scene keeps its first builder, so it reaches the log through a static.
    static std::vector<std::string> log;
    // The static survives a repeated run of the test in one process, so old entries are dropped
    // first.
    log.clear();
    SceneRegistry::Register("FrameTestScene", [] {
        auto& order = GameObject::Create("scene object").AddComponent<Order>();
        order.log = &log;
        order.tag.assign(1, 's');
    });
    world.world().LoadScene("FrameTestScene", LoadSceneMode::Additive);
    // The load is only queued here; the builder runs in the next frame. That frame lasts 0.02 s
    // and so owes exactly one fixed step.
    EXPECT_EQ(world.world().FindObjectByName("scene object"), nullptr);
    world.Frames(1, 0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"s.FixedUpdate", "s.Update", "s.LateUpdate"}));
    ASSERT_NE(world.world().GetSceneByName("FrameTestScene"), nullptr);
}

TEST(FrameTest, SingleLoadReplacesScenesButKeepsDontDestroyOnLoad) {
    TestWorld world;
    SceneRegistry::Register("FrameTestA", [] { GameObject::Create("a"); });
    SceneRegistry::Register("FrameTestB", [] { GameObject::Create("b"); });
    world.world().LoadScene("FrameTestA");
    world.Frames(1);
    GameObject& keeper = world.Create("keeper");
    world.world().DontDestroyOnLoad(keeper);
    // The Ref turns null when its object is destroyed, which makes it possible to test "a" after
    // the load without touching a dead object.
    Ref<GameObject> a(GameObject::Find("a"));
    ASSERT_TRUE(a);
    world.world().LoadScene("FrameTestB");
    world.Frames(1);
    EXPECT_FALSE(a);
    EXPECT_NE(GameObject::Find("b"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_EQ(world.world().GetActiveScene()->name(), "FrameTestB");
}

TEST(FrameTest, UnknownSceneLogsAnError) {
    TestWorld world;
    world.world().LoadScene("NoSuchScene");
    world.Frames(1);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "NoSuchScene"));
}

TEST(FrameTest, StaticsResetWhenTheWorldShutsDown) {
    static Static<int> counter{7};
    {
        TestWorld world;
        // The inner block ends the world's life before the check, and its shutdown puts back the 7
        // given at construction.
        counter = 42;
    }
    EXPECT_EQ(counter.get(), 7);
}

TEST(FrameTest, OnlyTheLastWorldToShutDownResetsTheStatics) {
    static Static<int> counter{7};
    auto outer = std::make_unique<TestWorld>();
    // Two worlds overlap from the inner block on. The end of the inner one must leave 42 alone,
    // and only resetting the outer one brings back 7.
    counter = 42;
    { World inner; }
    EXPECT_EQ(counter.get(), 42) << "the outer world still runs";
    outer.reset();
    EXPECT_EQ(counter.get(), 7);
}

TEST(FrameTest, AStaticThatIsNotStaticTakesItsResetWithIt) {
    TestWorld world;
    {
        Static<std::string> local{"scratch"};
        local = "changed";
    }
    // The world's shutdown must not reach the destroyed value (the sanitizer build sees it).
}

namespace {
// Its low order puts it ahead of MakerSystem, so creating it shifts the maker's place while the
// step is still walking the systems.
struct LateSystem : WorldSystem {
    explicit LateSystem(World&) {}
    int Order() const override { return -1000; } // sorts before the one that makes it
    int updates = 0;
    void OnAfterUpdate() override { ++updates; }
};
struct MakerSystem : WorldSystem {
    explicit MakerSystem(World& world) : world(world) {}
    World& world;
    int updates = 0;
    void OnAfterUpdate() override {
        ++updates;
        // Asks for the system in every step; the first request creates it, and later ones find the
        // same one.
        world.System<LateSystem>();
    }
};
} // namespace

TEST(FrameTest, ASystemMadeDuringAStepJoinsFromTheNextStep) {
    TestWorld world;
    auto& maker = world.world().System<MakerSystem>();
    world.Frames(1);
    EXPECT_EQ(maker.updates, 1) << "the maker runs once although a system was put before it";
    EXPECT_EQ(world.world().System<LateSystem>().updates, 0);
    // Frame 2 runs the new system first and then the maker, giving 1 and 2 updates.
    world.Frames(1);
    EXPECT_EQ(maker.updates, 2);
    EXPECT_EQ(world.world().System<LateSystem>().updates, 1);
}
