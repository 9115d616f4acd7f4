/*
 * Checks which contact callbacks the physics step sends, to which objects, how often and with what
 * data. The tests place a few bodies, attach recorders, run a counted number of fixed steps and
 * compare the recorded hits. The counts depend on the 0.02 s step, so a changed speed, size or
 * distance means working them out again. The last two tests change colliders or listeners while a
 * pair is live.
 */
#include "tests/support/PhysicsFixture.h"

namespace engine::testing {
namespace {

class Contacts : public PhysicsTest {
protected:
    // A static trigger volume 2 m wide at the origin.
    ContactRecorder& Zone() {
        auto& zone = StaticBox("Zone", Vector3::zero, Vector3(2, 2, 2));
        zone.SetTrigger(true);
        return zone.gameObject().AddComponent<ContactRecorder>();
    }
    // A kinematic ball that game code moves around.
    Rigidbody& Probe(const Vector3& position) {
        Rigidbody& probe = DynamicSphere("Probe", position, 0.25f);
        // Kinematic, so neither gravity nor contacts move it between the positions a test writes.
        probe.SetKinematic(true);
        return probe;
    }
};

TEST_F(Contacts, ABodyWithThreeCollidersEntersATriggerThreeTimesAndExitsThreeTimes) {
    ContactRecorder& zone = Zone();
    GameObject& root = Object("Body", Vector3(-4, 0, 0));
    std::vector<ContactRecorder*> parts;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        GameObject& part = Object(names[i], Vector3::zero, &root.transform());
        // Offsets of -0.6, 0 and 0.6 leave 0.1 m between the 0.5 m boxes and put the outer faces
        // at 0.85, inside the zone's half width of 1.
        part.transform().SetLocalPosition(Vector3(0, 0, (i - 1) * 0.6f));
        part.AddComponent<BoxCollider>().SetSize(Vector3(0.5f, 0.5f, 0.5f));
        parts.push_back(&part.AddComponent<ContactRecorder>());
    }
    auto& body = root.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    auto& own = root.AddComponent<ContactRecorder>();
    // At 0.1 m per step, 35 steps bring the root from x = -4 to -0.5, and 60 more carry it to 5.5,
    // well past the zone's face at 1.
    body.SetVelocity(Vector3(5, 0, 0));
    world.FixedSteps(35); // the parts span x = -0.75 .. -0.25, inside
    EXPECT_EQ(zone.Count("TriggerEnter"), 3);
    for (const char* name : names)
        EXPECT_EQ(zone.Count("TriggerEnter", name), 1) << name;
    // The body's object hears the contacts of all its child colliders, hence three here against
    // one for each part.
    EXPECT_EQ(own.Count("TriggerEnter", "Zone"), 3);
    for (ContactRecorder* part : parts)
        EXPECT_EQ(part->Count("TriggerEnter", "Zone"), 1);
    EXPECT_GT(zone.Count("TriggerStay"), 0);
    EXPECT_EQ(zone.Count("TriggerExit"), 0);
    world.FixedSteps(60);
    EXPECT_EQ(zone.Count("TriggerExit"), 3);
    EXPECT_EQ(own.Count("TriggerExit", "Zone"), 3);
    EXPECT_EQ(zone.Count("TriggerEnter"), 3);
    // The trigger is not a wall.
    EXPECT_NEAR(body.velocity().x, 5.0f, 1e-4f);
}

TEST_F(Contacts, StayComesEveryStepBetweenEnterAndExit) {
    ContactRecorder& zone = Zone();
    Rigidbody& probe = Probe(Vector3(0, 5, 0));
    world.FixedSteps(2);
    // The next step picks up this write and reports the entry alone; stays count from the step
    // after it, so four more steps give exactly four.
    probe.transform().SetPosition(Vector3::zero);
    world.FixedSteps(1);
    EXPECT_EQ(zone.Count("TriggerEnter"), 1);
    EXPECT_EQ(zone.Count("TriggerStay"), 0);
    world.FixedSteps(4);
    EXPECT_EQ(zone.Count("TriggerStay"), 4);
    probe.transform().SetPosition(Vector3(0, 5, 0));
    world.FixedSteps(1);
    EXPECT_EQ(zone.Count("TriggerExit"), 1);
    world.FixedSteps(3);
    EXPECT_EQ(zone.Count("TriggerStay"), 4);
    EXPECT_EQ(zone.hits.back().kind, "TriggerExit");
}

TEST_F(Contacts, APairEndsWhenEitherSideStopsAndStartsAgainWhenItComesBack) {
    enum class End { DisableCollider, DeactivateObject, DestroyCollider, ChangeLayer };
    for (End end : {End::DisableCollider, End::DeactivateObject, End::DestroyCollider, End::ChangeLayer}) {
        SCOPED_TRACE(static_cast<int>(end));
        TestWorld fresh; // each case in its own world
        auto& zoneCollider = StaticBox("Zone", Vector3::zero, Vector3(2, 2, 2));
        zoneCollider.SetTrigger(true);
        zoneCollider.gameObject().SetLayer(5);
        auto& zone = zoneCollider.gameObject().AddComponent<ContactRecorder>();
        Rigidbody& probe = Probe(Vector3::zero);
        auto& probeRecorder = probe.gameObject().AddComponent<ContactRecorder>();
        // The probe starts on layer 0, so the zone sees it at first; moving it to layer 6 later
        // turns the pair into an ignored one.
        Physics::IgnoreLayerCollision(5, 6);
        fresh.FixedSteps(2);
        ASSERT_EQ(zone.Count("TriggerEnter", "Probe"), 1);
        auto* collider = probe.GetComponent<SphereCollider>();
        switch (end) {
        case End::DisableCollider:
            collider->SetEnabled(false);
            break;
        case End::DeactivateObject:
            probe.gameObject().SetActive(false);
            break;
        case End::DestroyCollider:
            Object::Destroy(collider);
            break;
        case End::ChangeLayer:
            probe.gameObject().SetLayer(6);
            break;
        }
        fresh.FixedSteps(1);
        EXPECT_EQ(zone.Count("TriggerExit", "Probe"), 1);
        // Both sides get the exit, even the recorder on an object that was just deactivated.
        EXPECT_EQ(probeRecorder.Count("TriggerExit", "Zone"), 1);
        fresh.FixedSteps(2);
        EXPECT_EQ(zone.Count("TriggerExit", "Probe"), 1);
        // Coming back while still overlapping is a new entry.
        switch (end) {
        case End::DisableCollider:
            collider->SetEnabled(true);
            break;
        case End::DeactivateObject:
            probe.gameObject().SetActive(true);
            break;
        case End::DestroyCollider:
            // The pointer taken earlier must not be used here: the pair restarts through a new
            // collider with the same 0.25 m radius.
            probe.gameObject().AddComponent<SphereCollider>().SetRadius(0.25f);
            break;
        case End::ChangeLayer:
            probe.gameObject().SetLayer(0);
            break;
        }
        fresh.FixedSteps(2);
        EXPECT_EQ(zone.Count("TriggerEnter", "Probe"), 2);
    }
}

TEST_F(Contacts, TriggersNeedABodyOnOneSideAndReportTriggerAgainstTrigger) {
    ContactRecorder& zone = Zone();
    // Static geometry overlapping the zone: no body, no report.
    StaticBox("Wall", Vector3(0.5f, 0, 0), Vector3(1, 1, 1));
    StaticSphere("StaticTrigger", Vector3(-0.5f, 0, 0), 0.5f).SetTrigger(true);
    // A trigger carried by a kinematic body.
    GameObject& carrier = Object("Carrier", Vector3(0, 0, 0.5f));
    // Centred at z = 0.5 with radius 0.3, it reaches into both the zone and the wall, whose box
    // spans x = 0..1 and z = -0.5..0.5.
    auto& sensor = carrier.AddComponent<SphereCollider>();
    sensor.SetRadius(0.3f);
    sensor.SetTrigger(true);
    carrier.AddComponent<Rigidbody>().SetKinematic(true);
    auto& carrierRecorder = carrier.AddComponent<ContactRecorder>();
    world.FixedSteps(3);
    EXPECT_EQ(zone.Count("TriggerEnter", "Wall"), 0);
    EXPECT_EQ(zone.Count("TriggerEnter", "StaticTrigger"), 0);
    EXPECT_EQ(zone.Count("TriggerEnter", "Carrier"), 1);
    EXPECT_EQ(carrierRecorder.Count("TriggerEnter", "Zone"), 1);
    // A carried trigger also sees static geometry.
    EXPECT_EQ(carrierRecorder.Count("TriggerEnter", "Wall"), 1);
}

TEST_F(Contacts, LandingImpulseRelativeVelocityAndNormalAsEachSideSeesThem) {
    Ground();
    auto& ground = GameObject::Find("Ground")->AddComponent<ContactRecorder>();
    Rigidbody& ball = DynamicSphere("Ball", Vector3(0, 1.5f, 0));
    // Without gravity the ball arrives at 5 m/s, which keeps the expected values simple: stopping
    // a mass of 1 takes an impulse of 5, and the relative velocity is 0 - (-5) = 5 upward.
    ball.SetUseGravity(false);
    ball.SetVelocity(Vector3(0, -5, 0));
    auto& recorder = ball.gameObject().AddComponent<ContactRecorder>();
    world.FixedSteps(15);
    const auto* hit = recorder.First("CollisionEnter");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->other, "Ground");
    EXPECT_NEAR(hit->impulse.y, 5.0f, 0.25f);
    EXPECT_NEAR(Vector3(hit->impulse.x, 0, hit->impulse.z).Magnitude(), 0.0f, 1e-3f);
    EXPECT_TRUE(VectorNear(hit->relativeVelocity, Vector3(0, 5, 0)));
    ASSERT_FALSE(hit->contacts.empty());
    for (const ContactPoint& point : hit->contacts) {
        EXPECT_TRUE(VectorNear(point.normal, Vector3::up));
        EXPECT_NEAR(point.point.y, 0.0f, 0.02f);
        EXPECT_EQ(point.thisCollider, ball.GetComponent<Collider>());
    }
    const auto* seen = ground.First("CollisionEnter");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->other, "Ball");
    EXPECT_EQ(seen->rigidbody, &ball);
    // The same impulse seen from the other side has the opposite sign, as do the relative velocity
    // and the normal.
    EXPECT_NEAR(seen->impulse.y, -hit->impulse.y, 1e-4f);
    EXPECT_TRUE(VectorNear(seen->relativeVelocity, Vector3(0, -5, 0)));
    EXPECT_TRUE(VectorNear(seen->contacts.front().normal, Vector3::down));
    EXPECT_NEAR(ball.velocity().y, 0.0f, 0.05f);
}

TEST_F(Contacts, RelativeVelocityIsTheOthersVelocityMinusThisOnes) {
    Rigidbody& left = DynamicSphere("Left", Vector3(-2, 5, 0));
    Rigidbody& right = DynamicSphere("Right", Vector3(2, 5, 0));
    for (Rigidbody* body : {&left, &right})
        body->SetUseGravity(false);
    left.SetVelocity(Vector3(3, 0, 0));
    right.SetVelocity(Vector3(-2, 0, 0));
    auto& leftSeen = left.gameObject().AddComponent<ContactRecorder>();
    auto& rightSeen = right.gameObject().AddComponent<ContactRecorder>();
    // The centres close at 5 m/s, 0.1 m per step, so 40 steps would cover the whole 4 m between
    // them and the balls must meet on the way.
    world.FixedSteps(40);
    const auto* a = leftSeen.First("CollisionEnter");
    const auto* b = rightSeen.First("CollisionEnter");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Along x the left ball sees -2 - 3 = -5, and the right one 3 - (-2) = 5.
    EXPECT_TRUE(VectorNear(a->relativeVelocity, Vector3(-5, 0, 0)));
    EXPECT_TRUE(VectorNear(b->relativeVelocity, Vector3(5, 0, 0)));
    // The normal points out of the other body toward the receiver.
    EXPECT_TRUE(VectorNear(a->contacts.front().normal, Vector3::left));
    EXPECT_TRUE(VectorNear(b->contacts.front().normal, Vector3::right));
    EXPECT_EQ(a->rigidbody, &right);
}

TEST_F(Contacts, CallbacksReachTheCollidersObjectAndItsBodysObject) {
    Ground();
    auto& ground = GameObject::Find("Ground")->AddComponent<ContactRecorder>();
    GameObject& holder = Object("Holder", Vector3(0, 2, 0));
    auto& body = holder.AddComponent<Rigidbody>();
    auto& holderSeen = holder.AddComponent<ContactRecorder>();
    GameObject& hitbox = Object("Hitbox", Vector3(0, 2, 0), &holder.transform());
    hitbox.AddComponent<BoxCollider>();
    auto& hitboxSeen = hitbox.AddComponent<ContactRecorder>();

    struct Probe : Component {
        GameObject* object = nullptr;
        Transform* transform = nullptr;
        void OnCollisionEnter(const Collision& c) override {
            object = c.gameObject;
            transform = c.transform;
        }
    };
    auto& probe = GameObject::Find("Ground")->AddComponent<Probe>();
    world.Seconds(1.0f);
    EXPECT_EQ(holderSeen.Count("CollisionEnter", "Ground"), 1);
    EXPECT_EQ(hitboxSeen.Count("CollisionEnter", "Ground"), 1);
    // The recorder knows the other side by its collider's object, while the rigidbody it reports
    // is the holder's.
    EXPECT_EQ(ground.Count("CollisionEnter", "Hitbox"), 1);
    EXPECT_EQ(ground.First("CollisionEnter")->rigidbody, &body);
    // The other side's object and transform are its body's.
    EXPECT_EQ(probe.object, &holder);
    EXPECT_EQ(probe.transform, &holder.transform());
}

TEST_F(Contacts, CollisionsExitWhenBodiesPartAndRestWithoutStayWhileAsleep) {
    Ground();
    Rigidbody& crate = DynamicBox("Crate", Vector3(0, 0.6f, 0));
    auto& seen = crate.gameObject().AddComponent<ContactRecorder>();
    world.Seconds(2.0f);
    // The next checks rest on this: stays stop while the crate sleeps, yet sleeping on the ground
    // does not end the pair.
    ASSERT_TRUE(crate.IsSleeping());
    EXPECT_EQ(seen.Count("CollisionEnter"), 1);
    int stays = seen.Count("CollisionStay");
    EXPECT_GT(stays, 0);
    world.FixedSteps(10);
    EXPECT_EQ(seen.Count("CollisionStay"), stays);
    EXPECT_EQ(seen.Count("CollisionExit"), 0);
    // Setting a velocity wakes the crate and lifts it off; the pair ends, and the exit arrives
    // with no contact points.
    crate.SetVelocity(Vector3(0, 4, 0));
    world.FixedSteps(5);
    EXPECT_EQ(seen.Count("CollisionExit", "Ground"), 1);
    EXPECT_TRUE(seen.hits.back().contacts.empty());
}

TEST_F(Contacts, StaticAndKinematicBodiesDoNotCollideWithEachOther) {
    Ground();
    Rigidbody& platform = DynamicBox("Platform", Vector3(0, 0.4f, 0));
    platform.SetKinematic(true);
    auto& seen = platform.gameObject().AddComponent<ContactRecorder>();
    Rigidbody& other = DynamicBox("Other", Vector3(0.5f, 0.4f, 0));
    other.SetKinematic(true);
    world.FixedSteps(5);
    EXPECT_TRUE(seen.hits.empty());
    // Made dynamic, it lands on the ground.
    platform.SetKinematic(false);
    // Five steps are 0.1 s, enough to fall only about 5 cm. The platform was therefore already at
    // the ground, and only being kinematic kept the contact from being reported above.
    world.FixedSteps(5);
    EXPECT_EQ(seen.Count("CollisionEnter", "Ground"), 1);
}

TEST_F(Contacts, HandlersMayDisableTheOtherSideDuringTheDispatch) {
    ContactRecorder& zone = Zone();
    struct Closer : Component {
        Collider* target = nullptr;
        void OnTriggerEnter(Collider& other) override {
            target = &other;
            // Ends the pair while its entry is still being handed out, before the probe's side has
            // been told.
            other.SetEnabled(false);
        }
    };
    auto& closer = GameObject::Find("Zone")->AddComponent<Closer>();
    Rigidbody& probe = Probe(Vector3::zero);
    auto& probeSeen = probe.gameObject().AddComponent<ContactRecorder>();
    world.FixedSteps(2);
    EXPECT_EQ(closer.target, probe.GetComponent<Collider>());
    EXPECT_EQ(zone.Count("TriggerExit", "Probe"), 1);
    // The probe's own Enter would come after its Exit: it is not sent.
    EXPECT_EQ(probeSeen.Count("TriggerEnter"), 0);
    // The exit is still sent, so a receiver can get one without having seen the entry.
    EXPECT_EQ(probeSeen.Count("TriggerExit"), 1);
}

// The listener check must notice a listener that arrives in the same frame as another
// physics component leaves (the object's component count stays the same).
TEST_F(Contacts, AListenerAddedAsAnotherPhysicsComponentLeavesHearsTheNextLanding) {
    struct Case {
        const char* name;
        bool onBodyObject; // the collider on a child, the listener on the body's object
    };
    for (const Case& c : {Case{"own object", false}, Case{"body's object", true}}) {
        SCOPED_TRACE(c.name);
        Ground();
        GameObject::Find("Ground")->AddComponent<ContactRecorder>();
        GameObject& crate = Object("Crate", Vector3(0, 0.6f, 0));
        GameObject& shape = c.onBodyObject ? Object("Shape", Vector3(0, 0.6f, 0), &crate.transform()) : crate;
        shape.AddComponent<BoxCollider>();
        Rigidbody& body = crate.AddComponent<Rigidbody>();
        // Only there to be removed: swapping it for the recorder leaves the crate with as many
        // components as before.
        auto& spare = crate.AddComponent<SphereCollider>();
        spare.SetRadius(0.1f);
        world.FixedSteps(10); // touching the ground, heard by the ground only

        // No frame or step may run between this removal and the addition below, or the unchanged
        // component count would no longer be put to the test.
        world.world().Destroy(&spare);
        auto& seen = crate.AddComponent<ContactRecorder>();
        world.Frames(1);
        // Leaves the ground at 4 m/s and, with gravity near 9.81, lands again after about 0.8 s,
        // inside the 1.5 s given. The first contact began before the recorder existed, so the one
        // entry counted is this landing.
        body.SetVelocity(Vector3(0, 4, 0));
        world.Seconds(1.5f);
        EXPECT_EQ(seen.Count("CollisionEnter", "Ground"), 1);
        // Both cases share one world and look the ground up by name, so the old objects have to go
        // before the next case builds its own.
        world.world().Destroy(&crate);
        world.world().Destroy(GameObject::Find("Ground"));
        world.Frames(1);
    }
}

} // namespace
} // namespace engine::testing
