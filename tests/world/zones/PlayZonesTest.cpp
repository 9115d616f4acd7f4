// Play zones and the legal play area: zone steps, the detector's count and what happens to a
// body that stays out.
#include "character/player/CharSpawnPoints.h"
#include "character/player/PlayerTP.h"
#include "health/Health.h"
#include "tests/support/PhysicsFixture.h"
#include "world/zones/AvailableZone.h"
#include "world/zones/AvailableZoneDetectorKinds.h"
#include "world/zones/PlayZone.h"

#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;
using namespace Korvane;

namespace {

// Keeps the Info lines in log order and drops the other levels, so a test can compare the zones'
// own messages as one exact list.
std::vector<std::string> ZoneLines(TestWorld& w) {
    std::vector<std::string> lines;
    for (const LogLine& line : w.log().Lines())
        if (line.level == LogLevel::Info) lines.push_back(line.text);
    return lines;
}

// A legal volume: a trigger box of `size` at `at`, enabled.
AvailableZone& Legal(TestWorld& w, const char* name, const Vector3& at, const Vector3& size) {
    GameObject& object = w.Create(name);
    object.transform().SetPosition(at);
    auto& box = object.AddComponent<BoxCollider>();
    box.SetSize(size);
    // A trigger lets bodies pass through, and a detector learns of it by entering and leaving.
    box.SetTrigger(true);
    auto& zone = object.AddComponent<AvailableZone>();
    // A new volume is enabled, so a test that needs a disabled one must call DisableZone on it
    // afterwards.
    zone.EnableZone();
    return zone;
}

// Three zones and their switcher, with each open, enter and exit written to one shared list, so
// tests can check the order across zones. The listeners capture this object, so it must not be
// copied or moved.
struct Zones {
    TestWorld w;
    PlayZone* a = nullptr;
    PlayZone* b = nullptr;
    PlayZone* c = nullptr;
    PlayZoneSwitcher* switcher = nullptr;
    std::vector<std::string> raised;

    Zones() {
        // Walks over the addresses of the members, so the same body both fills each pointer and
        // picks its name.
        for (PlayZone** zone : {&a, &b, &c}) {
            GameObject& object = w.Create(zone == &a ? "A" : zone == &b ? "B" : "C");
            *zone = &object.AddComponent<PlayZone>();
            // Each listener captures its own copy of the name, since this local ends with the loop
            // pass.
            const std::string name = object.name();
            (*zone)->OnOpen.Add([this, name] { raised.push_back("open " + name); });
            (*zone)->OnEnter.Add([this, name] { raised.push_back("enter " + name); });
            (*zone)->OnExit.Add([this, name] { raised.push_back("exit " + name); });
        }
        switcher = &w.Create("Switcher").AddComponent<PlayZoneSwitcher>();
        switcher->_zones = {Ref<PlayZone>(a), Ref<PlayZone>(b), Ref<PlayZone>(c)};
        // Drops whatever the setup logged, so the expected log lines start with the test's first
        // call.
        w.log().Clear();
    }
};

TEST(PlayZone, OpenAndEnterAreIdempotentCloseAndExitAreNot) {
    Zones z;
    GameObject& scenery = z.w.Create("Scenery");
    scenery.SetActive(false);
    GameObject& fence = z.w.Create("Fence");
    AvailableZone& open = Legal(z.w, "OpenArea", Vector3::zero, Vector3::one);
    // Starts disabled so that the layer check after Open proves that opening enabled it.
    open.DisableZone();
    z.a->_enableOnOpen.emplace_back(&scenery);
    z.a->_disableOnOpen.emplace_back(&fence);
    z.a->_enableZoneOnOpen = Ref<AvailableZone>(&open);

    z.a->Open();
    z.a->Open();
    EXPECT_EQ(z.raised, std::vector<std::string>{"open A"});
    EXPECT_TRUE(scenery.activeSelf());
    EXPECT_FALSE(fence.activeSelf());
    EXPECT_EQ(open.gameObject().layer(), AvailableZone::kEnabledLayer);
    z.a->Close();
    z.a->Close();
    EXPECT_FALSE(scenery.activeSelf());
    EXPECT_TRUE(fence.activeSelf());
    // Closing switches the two object lists back but not the volume, which keeps the enabled layer
    // it got from Open.
    EXPECT_EQ(open.gameObject().layer(), AvailableZone::kEnabledLayer) << "closing leaves the legal volumes";
    // Two Opens leave one line because the second does nothing, while each Close runs in full and
    // logs its pair again.
    EXPECT_EQ(ZoneLines(z.w), (std::vector<std::string>{"Zone open A", "Close zone A", "Close fb",
                                                        "Close zone A", "Close fb"}));

    // Leaving a zone never entered still runs every step.
    z.raised.clear();
    z.w.log().Clear();
    z.b->Exit();
    // Exit does not block a later entry. Of the two Enter calls the first runs and the second is
    // ignored.
    z.b->Enter();
    z.b->Enter();
    EXPECT_EQ(z.raised, (std::vector<std::string>{"exit B", "enter B"}));
    EXPECT_EQ(ZoneLines(z.w), (std::vector<std::string>{"Exit zone B", "Enter zone B"}));
}

TEST(PlayZone, EnteringSwitchesObjectsAndLegalVolumesAndLeavingSwitchesThemBack) {
    Zones z;
    GameObject& inside = z.w.Create("Inside");
    GameObject& outside = z.w.Create("Outside");
    AvailableZone& here = Legal(z.w, "Here", Vector3::zero, Vector3::one);
    AvailableZone& there = Legal(z.w, "There", Vector3::zero, Vector3::one);
    // The two volumes start in opposite states, one off and one on, so entering has to change
    // both.
    here.DisableZone();
    z.a->_enableOnEnter.emplace_back(&inside);
    z.a->_disableOnEnter.emplace_back(&outside);
    z.a->_enableZoneOnEnter = Ref<AvailableZone>(&here);
    z.a->_disableZoneOnEnter = Ref<AvailableZone>(&there);
    inside.SetActive(false);
    z.a->Enter();
    EXPECT_TRUE(inside.activeSelf());
    EXPECT_FALSE(outside.activeSelf());
    // Layer 4 is the enabled layer and 2 the disabled one. Entering swaps the pair, and the checks
    // after Exit expect the starting layers again.
    EXPECT_EQ(here.gameObject().layer(), 4);
    EXPECT_EQ(there.gameObject().layer(), 2);
    z.a->Exit();
    EXPECT_FALSE(inside.activeSelf());
    EXPECT_TRUE(outside.activeSelf());
    EXPECT_EQ(here.gameObject().layer(), 2);
    EXPECT_EQ(there.gameObject().layer(), 4);
}

TEST(PlayZoneSwitcher, GoingToAZoneLeavesEveryOtherFirst) {
    Zones z;
    // No zone is current yet, so A and C are left although neither was entered; the exits come in
    // list order and before the entry.
    z.switcher->GoToZone(z.b);
    EXPECT_EQ(z.raised, (std::vector<std::string>{"exit A", "exit C", "enter B"}));
    EXPECT_EQ(ZoneLines(z.w), (std::vector<std::string>{"Exit zone A", "Exit zone C", "Enter zone B"}));
    z.raised.clear();
    // Without the check for the current zone, A and C would be left a second time here.
    z.switcher->GoToZone(z.b);
    EXPECT_TRUE(z.raised.empty()) << "the current zone: nothing";
    // C is left again although it was already out: the switcher leaves each zone but the target,
    // whatever its state.
    z.switcher->GoToZone(z.a);
    EXPECT_EQ(z.raised, (std::vector<std::string>{"exit B", "exit C", "enter A"}));
}

TEST(PlayZone, ListenersFollowTheZone) {
    Zones z;
    GameObject& lamp = z.w.Create("Lamp");
    // Off while the component is added and given its zone, so that it first wakes with the zone
    // set.
    lamp.SetActive(false);
    lamp.AddComponent<ActiveWhileInsideZone>()._zone = Ref<PlayZone>(z.a);
    lamp.SetActive(true);
    // Waking outside the zone switches the lamp off again. It must keep listening while inactive,
    // or the Enter below could not light it.
    EXPECT_FALSE(lamp.activeSelf()) << "the zone is not entered";
    z.a->Enter();
    EXPECT_TRUE(lamp.activeSelf());
    z.a->Exit();
    EXPECT_FALSE(lamp.activeSelf());

    // Static because the spawner keeps a plain pointer to it, so the template has to outlive the
    // spawner.
    static const Template crate("ZoneCrate", [](GameObject& root) { root.AddComponent<BoxCollider>(); });
    GameObject& shelf = z.w.Create("Shelf");
    GameObject& marker = z.w.Create("Marker", &shelf.transform());
    marker.transform().SetPosition(Vector3(2, 0, 1));
    GameObject& spawnerObject = z.w.Create("CrateSpawner");
    spawnerObject.SetActive(false);
    auto& spawner = spawnerObject.AddComponent<InstantiateOnOpenZone>();
    spawner._zone = Ref<PlayZone>(z.b);
    spawner._target = Ref<Transform>(&marker.transform());
    spawner._targetTemplate = &crate;
    spawnerObject.SetActive(true);
    z.b->Open();
    // The crate is created beside its target and not under it: the shelf then holds the marker at
    // index 0 and the crate at index 1.
    ASSERT_EQ(shelf.transform().childCount(), 2);
    EXPECT_TRUE(VectorNear(shelf.transform().GetChild(1)->position(), Vector3(2, 0, 1)));
    Object::Destroy(&spawnerObject);
    Object::Destroy(&lamp);
    // A frame must pass for the two destroyed objects to drop their subscriptions before the
    // listeners are counted.
    z.w.Frames(1);
    EXPECT_EQ(z.b->OnOpen.Count(), 1u) << "only the test's own listener is left";
    EXPECT_EQ(z.a->OnEnter.Count(), 1u);
}

// A body with a detector of kind T and one box collider per offset, kinematic unless asked.
template <class T>
T& Body(TestWorld& w, std::initializer_list<Vector3> colliders, bool kinematic = true) {
    GameObject& body = w.Create("Body");
    // Built while inactive, so the detector wakes with its colliders, rigidbody and health already
    // in place.
    body.SetActive(false);
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetKinematic(kinematic);
    rb.SetUseGravity(false);
    for (const Vector3& at : colliders) {
        GameObject& part = w.Create("Part", &body.transform());
        part.transform().SetLocalPosition(at);
        part.AddComponent<BoxCollider>().SetSize(Vector3(0.2f, 0.2f, 0.2f));
    }
    T& detector = body.AddComponent<T>();
    // Decided at compile time: the field exists in this kind alone, so an ordinary if would not
    // compile for the others.
    if constexpr (std::is_same_v<T, AvailableZoneDetectorTP>) detector._rb = Ref<Rigidbody>(&rb);
    if constexpr (std::is_same_v<T, AvailableZoneDetectorHealth>) {
        auto& health = body.AddComponent<Health>();
        health.HP = 100;
    }
    body.SetActive(true);
    return detector;
}

// Moves the rigidbody and the transform together so that they agree, then steps the physics twice
// so that the trigger events of the move have been delivered on return.
void Place(TestWorld& w, Component& body, const Vector3& at) {
    if (auto* rb = body.GetComponent<Rigidbody>()) rb->SetPosition(at);
    body.transform().SetPosition(at);
    w.FixedSteps(2);
}

// Counts what a detector raises. The listeners point at this object, so it must live as long as
// events can arrive, and watching the same detector twice would count double.
struct Counts {
    int enters = 0, exits = 0;
    void Watch(AvailableZoneDetector& d) {
        d.OnEnterPlayzone.Add([this] { ++enters; });
        d.OnExitPlayzone.Add([this] { ++exits; });
    }
};

TEST(AvailableZoneDetector, EachColliderCountsAndTheCountIsNotClamped) {
    TestWorld w;
    Legal(w, "Area", Vector3::zero, Vector3(4, 4, 4));
    // Each part is a 0.2 cube, so the second spans 0.4 to 0.6 along x, and both lie well inside
    // the area, which reaches from -2 to 2.
    auto& d = Body<AvailableZoneDetector>(w, {Vector3(0, 0, 0), Vector3(0.5f, 0, 0)});
    Counts counts;
    counts.Watch(d);
    Place(w, d, Vector3::zero);
    EXPECT_EQ(d.ControlZonesCount(), 2);
    EXPECT_EQ(counts.enters, 2);
    // The first part now spans 1.7 to 1.9 and is still inside; the second spans 2.2 to 2.4 and is
    // out.
    Place(w, d, Vector3(1.8f, 0, 0)); // one collider out
    EXPECT_EQ(d.ControlZonesCount(), 1);
    // The third enter comes from a collider leaving: a change that ends above 0 is reported as
    // being inside, whichever way the count moved.
    EXPECT_EQ(counts.enters, 3) << "2 to 1 is still inside";
    EXPECT_EQ(counts.exits, 0);

    // An entry that brings the count from -1 to 0 counts as outside.
    d.SetControlZonesCount(-1);
    // The old listeners go first. Resetting the counts keeps their address, so without this each
    // event would be counted twice.
    d.OnEnterPlayzone.Clear();
    d.OnExitPlayzone.Clear();
    counts = {};
    counts.Watch(d);
    // The part that was outside comes back in, which takes the count from -1 to 0. The other part
    // never left and adds nothing.
    Place(w, d, Vector3::zero);
    EXPECT_EQ(d.ControlZonesCount(), 0);
    EXPECT_EQ(counts.exits, 1);
    EXPECT_EQ(counts.enters, 0);
}

TEST(AvailableZoneDetector, StepsIntoAnotherLegalVolumeInTheSameStepAreNoExit) {
    TestWorld w;
    // West reaches from -4.1 to 0.1 and East from -0.1 to 4.1, so together they cover the way
    // without a gap.
    Legal(w, "West", Vector3(-2, 0, 0), Vector3(4.2f, 4, 4));
    Legal(w, "East", Vector3(2, 0, 0), Vector3(4.2f, 4, 4));
    auto& d = Body<AvailableZoneDetector>(w, {Vector3::zero});
    Counts counts;
    counts.Watch(d);
    Place(w, d, Vector3(-3, 0, 0));
    // The leave and the enter fall in the same step, and the count may touch 0 between them. That
    // must not be reported as an exit.
    Place(w, d, Vector3(3, 0, 0)); // out of West and into East in one step
    EXPECT_EQ(d.ControlZonesCount(), 1);
    EXPECT_EQ(counts.exits, 0);
}

TEST(AvailableZoneDetectorKinds, ABodyThatStaysOutIsDestroyedKilledOrPutBack) {
    enum class Kind { Destroy, Health, TP, TPKinematic };
    struct Case {
        Kind kind;
        float grace;
    };
    // The grace is how long a kind lets its body stay out before acting: three seconds to destroy
    // or kill, one to put back.
    for (Case c :
         {Case{Kind::Destroy, 3}, Case{Kind::Health, 3}, Case{Kind::TP, 1}, Case{Kind::TPKinematic, 1}}) {
        for (bool comesBack : {true, false}) {
            // Packs both loop values into one number: 21 is kind 2, the dynamic put-back, with the
            // body coming back.
            SCOPED_TRACE(static_cast<int>(c.kind) * 10 + comesBack);
            TestWorld w;
            GameObject& spawns = w.Create("Spawns");
            // Switched on after its point is added, so the component wakes with the list filled.
            spawns.SetActive(false);
            GameObject& point = w.Create("Point", &spawns.transform());
            point.transform().SetPosition(Vector3(0, 0.5f, 1));
            spawns.AddComponent<CharSpawnPoints>()._points.emplace_back(&point.transform());
            spawns.SetActive(true);
            Legal(w, "Area", Vector3::zero, Vector3(4, 4, 4));
            AvailableZoneDetector* d = nullptr;
            switch (c.kind) {
            case Kind::Destroy:
                d = &Body<AvailableZoneDetectorDestroy>(w, {Vector3::zero});
                break;
            case Kind::Health:
                d = &Body<AvailableZoneDetectorHealth>(w, {Vector3::zero});
                break;
            case Kind::TP:
                d = &Body<AvailableZoneDetectorTP>(w, {Vector3::zero}, false);
                break;
            case Kind::TPKinematic:
                d = &Body<AvailableZoneDetectorTP>(w, {Vector3::zero});
                break;
            }
            // This reference turns empty when the object is destroyed, so the Destroy case can be
            // checked without touching the detector, which is gone by then.
            Ref<GameObject> body(&d->gameObject());
            Rigidbody& rb = *d->GetComponent<Rigidbody>();
            // The body has to be counted inside first, or moving it away would be no exit.
            Place(w, *d, Vector3::zero);
            Counts counts;
            counts.Watch(*d);
            Place(w, *d, Vector3(10, 0, 0));
            EXPECT_EQ(counts.exits, 1);
            if (comesBack) {
                // Returns shortly before the grace ends, at about 2.85 of 3 s or 0.85 of 1 s. The
                // extra second then passes the old deadline, so a countdown that was not stopped
                // would show.
                w.Seconds(c.grace - 0.15f);
                Place(w, *d, Vector3::zero);
                w.Seconds(1);
            } else {
                // Gives the body a speed to lose, so the zero velocity expected after the teleport
                // is a real change.
                if (c.kind == Kind::TP) rb.SetVelocity(Vector3(0, 0, 0.5f));
                w.Seconds(c.grace + 0.1f);
            }
            EXPECT_EQ(counts.exits, 1) << "raised once";
            // A kinematic body is left where it is even after the full grace; the other kinds act
            // when the body stays out.
            const bool acted = !comesBack && c.kind != Kind::TPKinematic;
            switch (c.kind) {
            case Kind::Destroy:
                EXPECT_EQ(!body, acted);
                break;
            case Kind::Health:
                EXPECT_EQ(body->GetComponent<Health>()->IsDead, acted);
                break;
            case Kind::TP:
            case Kind::TPKinematic:
                if (acted) {
                    EXPECT_TRUE(VectorNear(rb.position(), Vector3(0, 0.5f, 1)));
                    EXPECT_TRUE(VectorNear(rb.velocity(), Vector3::zero));
                } else {
                    // Neither place is near the spawn point: a returned body is at the origin,
                    // more than 1 away, and the kinematic one is still at x = 10.
                    EXPECT_FALSE(VectorNear(rb.position(), Vector3(0, 0.5f, 1), 0.1f));
                }
                break;
            }
        }
    }
}

// The character is switched off while the player rides a titan: its collider leaving the
// volumes then is no exit (no grace routine on the switched-off body), and it comes back
// counted inside.
TEST(AvailableZoneDetector, ABodySwitchedOffAndOnAgainInsideNeverLeaves) {
    TestWorld w;
    Legal(w, "Area", Vector3::zero, Vector3(4, 4, 4));
    auto& d = Body<AvailableZoneDetectorTP>(w, {Vector3::zero}, false);
    Place(w, d, Vector3::zero);
    ASSERT_EQ(d.ControlZonesCount(), 1);
    Counts counts;
    counts.Watch(d);
    d.gameObject().SetActive(false);
    w.FixedSteps(2);
    EXPECT_EQ(counts.exits, 0);
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 0) << "no routine is tried on the switched-off body";
    d.gameObject().SetActive(true);
    w.FixedSteps(2);
    // It must be 1 again and not 2: the entry on waking may not be added to the count held before
    // the switch-off.
    EXPECT_EQ(d.ControlZonesCount(), 1);
    EXPECT_EQ(counts.exits, 0);
}

TEST(AvailableZoneDetectorKinds, NoSpawnPointLogsAndLeavesTheBody) {
    TestWorld w;
    Legal(w, "Area", Vector3::zero, Vector3(4, 4, 4));
    auto& d = Body<AvailableZoneDetectorTP>(w, {Vector3::zero}, false);
    Place(w, d, Vector3::zero);
    Place(w, d, Vector3(10, 0, 0));
    // Runs just past the one-second grace, so the put-back has been tried once and found no point.
    w.Seconds(1.2f);
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 1);
    // Gravity is off and the body has no speed, so any other position would mean that the detector
    // moved it.
    EXPECT_TRUE(VectorNear(d.GetComponent<Rigidbody>()->position(), Vector3(10, 0, 0)));
}

} // namespace
