// Id volumes, the delivery counter and its stored progress, activation volumes and adapters.
#include "engine/platform/Analytics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "engine/ui/Text.h"
#include "foundation/time/GlobalFreezer.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TempFolder.h"
#include "world/triggers/ConsumeTrigger.h"
#include "world/triggers/SignalAdapters.h"
#include "world/triggers/ToolgunInteraction.h"
#include "world/triggers/TriggerActivatable.h"
#include "world/triggers/TriggerObjectById.h"

#include <optional>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;
using namespace Korvane;

namespace {

std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    auto& analytics = dynamic_cast<JsonLinesAnalytics&>(Services::Current().analytics());
    for (const AnalyticsEvent& e : analytics.Events())
        names.push_back(e.name);
    return names;
}

// An object with an id on its root and a collider on a child, as a crate is built.
GameObject& Carrier(TestWorld& w, const std::string& name, const char* id) {
    GameObject& root = w.Create(name);
    // A null id leaves out the TriggerId altogether, which is a separate case from an id that is
    // not among the keys.
    if (id) root.AddComponent<TriggerId>().Id = id;
    w.Create("Shape", &root.transform()).AddComponent<BoxCollider>();
    return root;
}

TEST(TriggerObjectById, ReportsOnlyObjectsWhoseIdIsAKey) {
    struct Case {
        const char* id; // none: no TriggerId at all
        bool reported;
    };
    for (Case c : {Case{"crate", true}, Case{"gem", true}, Case{"barrel", false}, Case{"", false},
                   Case{nullptr, false}}) {
        SCOPED_TRACE(c.id ? c.id : "(no id)");
        TestWorld w;
        auto& volume = w.Create("Volume").AddComponent<TriggerObjectById>();
        volume._keys = {"crate", "gem"};
        std::vector<GameObject*> reported;
        volume.OnTriggered().Add([&](GameObject* o) { reported.push_back(o); });
        GameObject& carrier = Carrier(w, "Carrier", c.id);
        // The volume is handed the collider of the child, so it has to look up the hierarchy for
        // the TriggerId and then report the object it found there, not the one that was hit.
        volume.OnTriggerEnter(*carrier.GetComponentInChildren<Collider>());
        ASSERT_EQ(reported.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reported[0], &carrier) << "the object that carries the id";
        }
    }
}

// Two crates arrive in one step and stay inside.
TEST(TriggerObjectById, ACooldownPausesItsColliderAfterAMatch) {
    for (float cooldown : {0.0f, 2.0f}) {
        SCOPED_TRACE(cooldown);
        TestWorld w;
        GameObject& object = w.Create("Volume");
        object.SetActive(false);
        auto& collider = object.AddComponent<BoxCollider>();
        collider.SetTrigger(true);
        collider.SetSize(Vector3(4, 4, 4));
        auto& volume = object.AddComponent<TriggerObjectById>();
        volume._keys = {"crate"};
        volume._triggerCooldown = cooldown;
        volume._trigger = Ref<Collider>(&collider);
        object.SetActive(true);
        int reports = 0;
        volume.OnTriggered().Add([&](GameObject*) { ++reports; });
        for (float x : {-1.0f, 1.0f}) {
            GameObject& crate = Carrier(w, "Crate", "crate");
            crate.transform().SetPosition(Vector3(x, 0, 0));
            crate.AddComponent<Rigidbody>().SetKinematic(true);
        }
        w.FixedSteps(2);
        // The box is 4 m wide and holds both crates. With a cooldown the first match switches the
        // collider off at once, so the second crate of the same step is not reported. Without one,
        // both are reported and the collider stays on.
        EXPECT_EQ(reports, cooldown > 0 ? 1 : 2);
        EXPECT_EQ(collider.enabled(), cooldown <= 0);
        // Opened again over the crates still inside, it takes one of them again and closes.
        w.Seconds(cooldown + 0.1f);
        // Switching the collider on again lets the crates enter anew: one is reported, 1 + 1 = 2,
        // and the next cooldown begins. Without a cooldown the crates never left, so the count is
        // still the 2 from their arrival.
        EXPECT_EQ(reports, 2);
        EXPECT_EQ(collider.enabled(), cooldown <= 0);
    }
}

TEST(TriggerCollisionById, ReportsTheIdObjectToAnalyticsWithBlanksAsUnderscores) {
    TestWorld w;
    auto& volume = w.Create("Gate").AddComponent<TriggerCollisionById>();
    volume._keys = {"crate"};
    GameObject* reported = nullptr;
    volume.OnTriggered().Add([&](GameObject* o) { reported = o; });
    GameObject& crate = Carrier(w, "Big wooden crate", "crate");
    // The collision is built by hand and names the child as the object hit. The event must still
    // carry the name of the root, where the id is, so "Big wooden crate" becomes Big_wooden_crate
    // and not Shape.
    Collision hit;
    hit.gameObject = &crate.transform().GetChild(0)->gameObject();
    volume.OnCollisionEnter(hit);
    EXPECT_EQ(reported, &crate);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"TriggerWithCollision_Big_wooden_crate"});
}

// A counter wired to an id volume, with its text, built as content builds it.
struct Counter {
    TriggerObjectById* volume = nullptr;
    ConsumeTrigger* counter = nullptr;
    ConsumeTriggerCompleteSaver* saver = nullptr;
    Text* text = nullptr;
    int completions = 0;
    std::vector<int> scores;

    // Wires everything while the counter's object is inactive. The listeners must be in place by
    // then, because a saver can complete the counter at its start without a delivery. They capture
    // this struct, so it must stay where it was built.
    Counter(TestWorld& w, int target, int totalUsingCount, const char* saveId = nullptr,
            const char* name = "Delivery") {
        volume = &w.Create("Volume").AddComponent<TriggerObjectById>();
        volume->_keys = {"crate"};
        text = &w.Create("Text").AddComponent<Text>();
        GameObject& object = w.Create(name);
        object.SetActive(false);
        counter = &object.AddComponent<ConsumeTrigger>();
        counter->Trigger = Ref<Object>(volume);
        counter->_targetCount = target;
        counter->_totalUsingCount = totalUsingCount;
        counter->_textField = Ref<Text>(text);
        counter->OnCompleted.Add([this] { ++completions; });
        counter->OnScore.Add([this](int n) { scores.push_back(n); });
        if (saveId) {
            saver = &object.AddComponent<ConsumeTriggerCompleteSaver>();
            saver->_consumeTrigger = Ref<ConsumeTrigger>(counter);
            saver->_saveId = saveId;
        }
        object.SetActive(true);
    }
    // Raises the volume's event directly, so no physics and no key check take part. Each delivery
    // uses a new crate, since the counter makes delivered ones disappear.
    void Deliver(TestWorld& w, int count) {
        for (int i = 0; i < count; ++i) {
            GameObject& crate = Carrier(w, "Crate", "crate");
            volume->OnTriggered().Invoke(&crate);
        }
    }
};

TEST(ConsumeTrigger, CountsToItsTargetShowingTheProgress) {
    TestWorld w;
    Counter c(w, 5, -1, nullptr, "Crate drop");
    EXPECT_EQ(c.text->text(), "0/5");
    c.Deliver(w, 3);
    EXPECT_EQ(c.text->text(), "3/5");
    EXPECT_EQ(c.scores, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(EventNames(),
              (std::vector<std::string>{"ConsumeScored_Crate_drop_1", "ConsumeScored_Crate_drop_2",
                                        "ConsumeScored_Crate_drop_3"}));
    // The fifth delivery completes the counter, which then starts again from 0. The reset reaches
    // OnScore but sends no further scored event, so ConsumeComplete is the last name in the
    // analytics.
    c.Deliver(w, 2);
    EXPECT_EQ(c.completions, 1);
    EXPECT_EQ(c.text->text(), "0/5");
    EXPECT_EQ(EventNames().back(), "ConsumeComplete_Crate_drop");
    EXPECT_EQ(c.scores.back(), 0) << "the completion's reset to 0 is a score too";

    // The counter's listener goes with it.
    EXPECT_EQ(c.volume->OnTriggered().Count(), 1u);
    // A delivered crate dissolves away after a second.
    std::vector<Ref<GameObject>> crates;
    // The crates are gathered through their ids while they still exist. A Ref tests false once its
    // object is destroyed, so the loop after the wait can check each one without touching freed
    // memory.
    std::vector<TriggerId*> ids;
    w.world().FindObjectsOfType(ids);
    for (TriggerId* id : ids)
        crates.emplace_back(&id->gameObject());
    w.Seconds(1.2f);
    for (const Ref<GameObject>& crate : crates)
        EXPECT_FALSE(crate);
    // The volume outlives the counter, so a listener left on it would call into a destroyed
    // component. The frame gives the destruction time to run.
    Object::Destroy(&c.counter->gameObject());
    w.Frames(1);
    EXPECT_TRUE(c.volume->OnTriggered().Empty());
}

TEST(ConsumeTrigger, TotalUsingCountDecidesWhenItSwitchesOff) {
    struct Case {
        int totalUsingCount;
        int completionsAfterSix; // deliveries of a target of 3
    };
    // Six deliveries can fill a target of 3 twice. With -1 there is no limit: two completions and
    // the counter stays on. With 1 it switches off after the third delivery and ignores the other
    // three. With 2 it switches off on the sixth.
    for (Case k : {Case{-1, 2}, Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(k.totalUsingCount);
        TestWorld w;
        Counter c(w, 3, k.totalUsingCount);
        c.Deliver(w, 6);
        EXPECT_EQ(c.completions, k.completionsAfterSix);
        EXPECT_EQ(c.counter->enabled(), k.totalUsingCount == -1);
        if (k.totalUsingCount == 1) {
            EXPECT_EQ(c.text->text(), "0/3") << "the delivery after the last completion is ignored";
            c.counter->ResetTrigger();
            c.Deliver(w, 3);
            EXPECT_EQ(c.completions, 2) << "counting again after the reset";
        }
    }
}

TEST(ConsumeTrigger, AResetAskedForWhileInactiveRunsOnTheNextEnable) {
    TestWorld w;
    Counter c(w, 1, 1);
    int resets = 0;
    c.counter->OnReseted.Add([&] { ++resets; });
    c.Deliver(w, 1);
    ASSERT_FALSE(c.counter->enabled());
    // The single delivery has already switched the component off. A reset asked for now is only
    // noted: OnReseted stays silent until the object is activated, then fires once within that
    // call, and the use count is back to 0.
    c.counter->gameObject().SetActive(false);
    c.counter->ResetTrigger();
    EXPECT_EQ(resets, 0);
    c.counter->gameObject().SetActive(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(c.counter->_usingCount, 0);
}

// Each run is a new world over the same settings file.
struct Runs {
    // Declared before the world so that it is destroyed after it: the world with its open settings
    // goes first, then the folder that holds the file. A reference returned by Start is good until
    // the next Start.
    TempFolder folder{"delivery"};
    std::optional<TestWorld> world;
    TestWorld& Start() {
        world.reset();
        world.emplace();
        world->world().System<SettingsService>().SetStore(SqliteSettingsStore::Open(folder / "prefs.db"));
        return *world;
    }
};

// Two settings carry the state: the save id holds the completion and the id with a C added holds
// the count. Two deliveries store 2, the next run starts at 2/5, and three more complete it, which
// sets the completion to 1 and the count back to 0. The frame after each build leaves time for
// restoring.
TEST(ConsumeTriggerCompleteSaver, KeepsProgressAndCompletionAcrossRestarts) {
    Runs runs;
    {
        TestWorld& w = runs.Start();
        Counter c(w, 5, -1, "delivery");
        w.Frames(1);
        c.Deliver(w, 2);
        EXPECT_EQ(Prefs::GetInt("deliveryC"), 2);
    }
    {
        TestWorld& w = runs.Start();
        Counter c(w, 5, -1, "delivery");
        w.Frames(1);
        EXPECT_EQ(c.text->text(), "2/5");
        EXPECT_EQ(c.completions, 0);
        c.Deliver(w, 3);
        EXPECT_EQ(c.completions, 1);
        EXPECT_EQ(Prefs::GetInt("delivery"), 1);
        EXPECT_EQ(Prefs::GetInt("deliveryC"), 0);
    }
    // Two runs, because completing again at the start must not use up the stored completion: the
    // second has to find it just as the first did.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TestWorld& w = runs.Start();
        Counter c(w, 5, -1, "delivery");
        w.Frames(1);
        EXPECT_EQ(c.completions, 1) << "a stored completion completes it again at each start";
        EXPECT_EQ(c.text->text(), "0/5");
    }
    {
        TestWorld& w = runs.Start();
        Counter c(w, 5, 1, "delivery");
        w.Frames(1);
        // The restored completion has used up the limit of 1 by now. The reset has to clear the
        // stored value too, or the next run would start completed again.
        c.counter->ResetTrigger();
        EXPECT_EQ(Prefs::GetInt("delivery"), 0);
    }
}

TEST(OnConsumeTriggerScored, FiresOnEveryScoreOrOnceAndRemembersIt) {
    struct Case {
        bool once;
        const char* saveId;
        int firstRun;  // invocations over 3 deliveries of a target of 2
        int secondRun; // the same in the next run
    };
    // The counter has no saver here, so both runs go through the same four scores. In the last
    // case the second run gives 0 because the listener itself stored, under its own id, that it
    // had fired.
    for (Case k : {Case{false, "", 4, 4}, Case{true, "", 1, 1}, Case{true, "firstScore", 1, 0}}) {
        SCOPED_TRACE(std::string(k.once ? "once " : "every ") + k.saveId);
        Runs runs;
        for (int run = 0; run < 2; ++run) {
            TestWorld& w = runs.Start();
            Counter c(w, 2, -1);
            GameObject& object = w.Create("Scored");
            object.SetActive(false);
            auto& scored = object.AddComponent<OnConsumeTriggerScored>();
            scored._trigger = Ref<ConsumeTrigger>(c.counter);
            scored._triggerOnce = k.once;
            scored._saveId = k.saveId;
            object.SetActive(true);
            int invoked = 0;
            scored.OnInvoke().Add([&] { ++invoked; });
            c.Deliver(w, 3); // scores 1, 2, 0 (completion), 1
            EXPECT_EQ(invoked, run == 0 ? k.firstRun : k.secondRun);
            // Its listener goes with it.
            Object::Destroy(&object);
            w.Frames(1);
            // The one listener left is the recorder that Counter adds to OnScore.
            EXPECT_EQ(c.counter->OnScore.Count(), 1u);
        }
    }
}

TEST(TriggerActivatableDelayed, CountsWholeSecondsAndAFreezeHoldsTheCount) {
    struct Case {
        float delay;
        float freezeFor; // seconds frozen right after the entry
        std::vector<double> timers;
        float activatesAfter;
    };
    // The count drops by 1 each second and activates when it is no longer above 0, so 2.5 runs
    // through 1.5 and 0.5 to -0.5 and takes 3 s, like a delay of 3. A freeze of 5 s adds to the
    // time, 3 + 5 = 8, but not to the reported values. These values are exact in binary, so they
    // can be compared with ==.
    const Case cases[] = {
        {3, 0, {3, 2, 1, 0}, 3},
        {2.5f, 0, {2.5, 1.5, 0.5, -0.5}, 3},
        {3, 5, {3, 2, 1, 0}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        TestWorld w;
        GameObject& object = w.Create("Countdown");
        auto& volume = object.AddComponent<TriggerActivatableDelayed>();
        volume._triggerMask = LayerMask::Layer(11);
        volume._delay = c.delay;
        std::vector<double> timers;
        volume.OnTimerUpdated().Add([&](TimeSpan t) { timers.push_back(t.TotalSeconds()); });
        float activatedAt = -1;
        volume.OnActivate().Add([&] { activatedAt = Time::time(); });
        GameObject& prop = w.Create("Prop");
        prop.SetLayer(11);
        auto& shape = prop.AddComponent<BoxCollider>();
        const float enteredAt = Time::time();
        volume.OnTriggerEnter(shape);
        volume.OnTriggerEnter(shape); // ignored while it counts
        if (c.freezeFor > 0) {
            GlobalFreezer::FreezeShortcutS();
            w.Seconds(c.freezeFor);
            GlobalFreezer::UnfreezeS();
        }
        // Waits for what is left after the freeze plus half a second: 8 + 0.5 - 5 = 3.5 s in the
        // last case. The tolerance of 0.6 s below is less than one tick, so a count that is a
        // whole second off fails.
        w.Seconds(c.activatesAfter + 0.5f - c.freezeFor);
        EXPECT_EQ(timers, c.timers);
        EXPECT_NEAR(activatedAt - enteredAt, c.activatesAfter, 0.6f);
        EXPECT_FALSE(volume._isCounting);
    }
}

TEST(TriggerActivatable, TakeSolidCollidersOnTheirLayersOnly) {
    TestWorld w;
    auto& simple = w.Create("Simple").AddComponent<TriggerActivatableSimple>();
    simple._triggerMask = LayerMask::Of({8, 11});
    int activations = 0;
    simple.OnActivate().Add([&] { ++activations; });
    struct Case {
        int layer;
        bool trigger;
        bool taken;
    };
    // One volume serves all cases, so the expected number is a running total: 1, 2, 2, 2. The last
    // two show that the right layer does not admit a trigger collider and that a solid one needs a
    // layer in the mask.
    int expected = 0;
    for (Case c :
         {Case{8, false, true}, Case{11, false, true}, Case{11, true, false}, Case{0, false, false}}) {
        GameObject& other = w.Create("Other");
        other.SetLayer(c.layer);
        auto& shape = other.AddComponent<SphereCollider>();
        shape.SetTrigger(c.trigger);
        simple.OnTriggerEnter(shape);
        expected += c.taken ? 1 : 0;
        EXPECT_EQ(activations, expected) << "layer " << c.layer << (c.trigger ? " trigger" : "");
    }
}

class Switch : public Component, public IActivatableDeactivatable {
public:
    Event<>& OnActivate() override { return _a; }
    Event<>& OnDeactivate() override { return _d; }
    void Activate() override { _a.Invoke(); }
    void Deactivate() override { _d.Invoke(); }
    int on = 0, off = 0;

private:
    Event<> _a, _d;
};

// Counts the calls and raises no event, which suits the receiving end; the plain Switch raises its
// events and serves as the source.
class CountingSwitch : public Switch {
public:
    void Activate() override { ++on; }
    void Deactivate() override { ++off; }
};

TEST(SignalAdapters, CounterActivateInvertsItsSource) {
    TestWorld w;
    auto& source = w.Create("Source").AddComponent<Switch>();
    auto& target = w.Create("Target").AddComponent<CountingSwitch>();
    GameObject& object = w.Create("Inverter");
    object.SetActive(false);
    auto& inverter = object.AddComponent<CounterActivate>();
    inverter.Source = Ref<Object>(&source);
    inverter.Target = Ref<Object>(&target);
    object.SetActive(true);
    source.Activate();
    EXPECT_EQ(target.off, 1);
    EXPECT_EQ(target.on, 0);
    source.Deactivate();
    EXPECT_EQ(target.on, 1);
    Object::Destroy(&object);
    w.Frames(1);
    EXPECT_TRUE(source.OnActivate().Empty());
    EXPECT_TRUE(source.OnDeactivate().Empty());
}

TEST(SignalAdapters, SetActiveOnActionHidesItselfUntilTheAction) {
    TestWorld w;
    auto& action = w.Create("Crate").AddComponent<ToolgunInteraction>();
    GameObject& object = w.Create("Reward");
    object.SetActive(false);
    auto& listener = object.AddComponent<SetActiveOnAction>();
    listener.Action = Ref<Object>(&action);
    object.SetActive(true);
    EXPECT_FALSE(object.activeSelf()) << "hidden by default";
    // The listener's object is inactive at this point, so its subscription must outlast the
    // hiding. If it were dropped on disable, the action could not bring the object back; it is
    // removed on destruction instead.
    action.Interact();
    EXPECT_TRUE(object.activeSelf());
    Object::Destroy(&object);
    w.Frames(1);
    EXPECT_TRUE(action.OnInvoke().Empty());
}

TEST(SignalAdapters, TheSpawnerSpawnsItsCountAndGoesTwoSecondsLater) {
    TestWorld w;
    // Static, because the spawner is given plain pointers to the templates, which therefore have
    // to outlive it and the world.
    static const Template crate("SpawnedCrate", [](GameObject& root) { root.AddComponent<BoxCollider>(); });
    static const Template gem("SpawnedGem", [](GameObject& root) { root.AddComponent<SphereCollider>(); });
    GameObject& object = w.Create("Spawner");
    object.transform().SetPosition(Vector3(1, 2, 3));
    auto& spawner = object.AddComponent<Spawner>();
    spawner._buildingTemplates = {&crate, &gem};
    spawner.Activate();
    int spawned = 0;
    // The test adds no collider of its own and each template makes exactly one, so the number of
    // colliders in the world is the number of spawned objects.
    std::vector<Collider*> colliders;
    w.world().FindObjectsOfType(colliders);
    for (Collider* c : colliders) {
        ++spawned;
        EXPECT_TRUE(VectorNear(c->transform().position(), Vector3(1, 2, 3)));
    }
    EXPECT_EQ(spawned, 2) << "the default count";
    // The reference turns false when the spawner is destroyed. Looking at 1.9 s and again at 2.1 s
    // places that moment between the two.
    Ref<GameObject> self(&object);
    w.Seconds(1.9f);
    EXPECT_TRUE(self);
    w.Seconds(0.2f);
    EXPECT_FALSE(self) << "not made by the pool: destroyed";
}

} // namespace
