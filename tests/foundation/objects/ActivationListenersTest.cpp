/*
 * Checks components that react to other objects or to time: one instantiates a template on
 * activation, one raises an event after a delay, one returns its object to the pool, one switches
 * an IK solver and one stops a feedback player. Lever and Switch are the sources, turning plain
 * method calls into the events that the listeners subscribe to. Listeners are mostly added to an
 * inactive object, given their fields and only then activated, because those fields have to be in
 * place when the component wakes.
 */
#include "foundation/objects/ActivationListeners.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/pool/Pool.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {
class Lever : public Component, public IActivatable {
public:
    void Activate() override { _onActivate.Invoke(); }
    Event<>& OnActivate() override { return _onActivate; }

private:
    Event<> _onActivate;
};
} // namespace

TEST(InstantiateOnActivateTest, EachActivationMakesOneCopyAndAWrongSourceIsAnError) {
    TestWorld world;
    // The empty setup adds nothing to the root, so each copy counts as exactly one object in the
    // totals below. Being a static local, the template is registered once per process.
    static const Template& spark = Template::Register("ListenerTestSpark", [](GameObject&) {});
    auto& lever = world.Create("lever").AddComponent<Lever>();
    GameObject& listener = world.Create("listener");
    // Adding the component to an active object would wake it before Activatable and _template are
    // set.
    listener.SetActive(false);
    auto& instantiate = listener.AddComponent<InstantiateOnActivate>();
    instantiate.Activatable = Ref<Object>(&lever);
    instantiate._template = &spark;
    listener.SetActive(true);

    lever.Activate();
    lever.Activate();
    size_t before = world.world().objectCount();
    EXPECT_EQ(before, 4u) << "lever, listener and two sparks";

    Object::Destroy(listener);
    world.Frames(1);
    lever.Activate();
    // Three is the earlier four less the listener; a spark from this third activation would bring
    // it back to four.
    EXPECT_EQ(world.world().objectCount(), 3u) << "a destroyed listener instantiates nothing";

    GameObject& wrong = world.Create("wrong");
    wrong.SetActive(false);
    // The source is a plain GameObject, which does not implement IActivatable. The mistake is
    // reported in the log when the component wakes.
    wrong.AddComponent<InstantiateOnActivate>().Activatable = Ref<Object>(&wrong);
    wrong.SetActive(true);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "not an IActivatable"));
}

TEST(DelayedEventOnStartTest, RaisesOnceInRealTimeAlsoAtTimeScaleZero) {
    TestWorld world;
    GameObject& object = world.Create("timer");
    object.SetActive(false);
    auto& timer = object.AddComponent<DelayedEventOnStart>();
    timer._delayMs = 500;
    int raised = 0;
    timer._event.AddListener([&] { ++raised; });
    object.SetActive(true);
    // Scaled time now stands still, so the event can only arrive if the delay runs in unscaled
    // time.
    Time::SetTimeScale(0);
    // 0.4 s falls short of the 500 ms delay and 0.6 s in total is past it. The further second
    // shows that the event does not repeat.
    world.Seconds(0.4f);
    EXPECT_EQ(raised, 0);
    world.Seconds(0.2f);
    EXPECT_EQ(raised, 1);
    world.Seconds(1.0f);
    EXPECT_EQ(raised, 1);
}

TEST(ActivatableDespawnTest, ActivatingTwiceAsksThePoolTwice) {
    TestWorld world;
    static const Template& shell = Template::Register(
        "ListenerTestShell", [](GameObject& root) { root.AddComponent<ActivatableDespawn>()._delay = 0.5f; });
    GameObject& copy = Pool::Spawn(shell, Vector3::zero, Quaternion::identity);
    auto* despawn = copy.GetComponent<ActivatableDespawn>();
    despawn->Activate();
    despawn->Activate(); // the pool decides: the second delayed request changes nothing more
    // 0.4 s and then 0.6 s lie on either side of the 0.5 s delay.
    world.Seconds(0.4f);
    EXPECT_TRUE(copy.activeSelf());
    world.Seconds(0.2f);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(Pool::IsSpawned(copy));
}

namespace {
class Switch : public Component, public IActivatableDeactivatable {
public:
    void Activate() override { _on.Invoke(); }
    void Deactivate() override { _off.Invoke(); }
    Event<>& OnActivate() override { return _on; }
    Event<>& OnDeactivate() override { return _off; }

private:
    Event<> _on, _off;
};
// The overrides do nothing, since only the solver's enabled flag is under test.
struct TestSolver : IKSolver {
    void OnSolve() override {}
    void CollectBones(std::vector<Transform*>&) const override {}
};
} // namespace

TEST(ActivateDeactivateIKWithTest, FollowsItsSourceAndStartsInItsDefaultState) {
    TestWorld world;
    auto& solver = world.Create("ik").AddComponent<TestSolver>();
    auto& source = world.Create("source").AddComponent<Switch>();

    GameObject& alone = world.Create("alone");
    alone.SetActive(false);
    alone.AddComponent<ActivateDeactivateIKWith>()._targetIK = Ref<IKSolver>(&solver);
    alone.SetActive(true);
    EXPECT_FALSE(solver.enabled()) << "no source and a default of off disables it at wake";

    GameObject& listener = world.Create("listener");
    listener.SetActive(false);
    auto& toggle = listener.AddComponent<ActivateDeactivateIKWith>();
    toggle.ActivateDeactivateWith = Ref<Object>(&source);
    toggle._targetIK = Ref<IKSolver>(&solver);
    // The first listener has just switched this same solver off, so finding it on after the wake
    // proves that the default state is applied and not merely left alone.
    toggle._defaultState = true;
    listener.SetActive(true);
    EXPECT_TRUE(solver.enabled());
    source.Deactivate();
    EXPECT_FALSE(solver.enabled());
    source.Activate();
    EXPECT_TRUE(solver.enabled());
    Object::Destroy(listener);
    world.Frames(1);
    // The solver is on here, so a listener that was still subscribed would turn it off.
    source.Deactivate();
    EXPECT_TRUE(solver.enabled()) << "a destroyed listener no longer hears its source";
}

TEST(PlayOnActivateTest, OnlyADeactivatableStopsAndRestoresAndNeverPlays) {
    TestWorld world;
    auto& source = world.Create("source").AddComponent<Switch>();
    GameObject& light = world.Create("light");
    light.SetActive(false);
    GameObject& fx = world.Create("fx");
    fx.SetActive(false);
    auto& player = fx.AddComponent<FeedbackPlayer>();
    // The light starts inactive and playing activates it, so its active flag tells both whether
    // the player has played and whether the change was undone.
    player.Add<FeedbackSetActive>().target = Ref<GameObject>(&light);
    auto& listener = fx.AddComponent<PlayOnActivate>();
    listener.Deactivatable = Ref<Object>(&source);
    listener._player = Ref<FeedbackPlayer>(&player);
    fx.SetActive(true);

    source.Activate(); // no Activatable: nothing plays
    world.Frames(1);
    EXPECT_FALSE(light.activeSelf());
    // Played by hand, so that Deactivate has something to stop and restore.
    player.Play();
    world.Frames(1);
    EXPECT_TRUE(light.activeSelf());
    source.Deactivate();
    EXPECT_FALSE(light.activeSelf()) << "stopped, and what it changed restored";
}
