/*
 * Drives a two-bone body through falling over, settling, being hit, pooled, teleported and tinted,
 * and checks how controller, bones and health act on one another. BuildRagdoll wires the parts on
 * an inactive root, activation wakes them, and the tests then let two frames pass, because the
 * controller is not ready after one. Most blows are hand-made collisions given straight to a bone,
 * which keeps impulse and speed exact; a few tests let the physics produce the contact. What
 * reaches the body is read from the hits list of its CountingHealth. Objects are created without
 * naming a world, so the TestWorld has to exist before them.
 */
#include "engine/feedback/FeedbackEntries.h"
#include "engine/pool/Pool.h"
#include "engine/render/MeshRenderer.h"
#include "health/BoneRenderersColorHelper.h"
#include "health/IRagdollBones.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "health/RagdollStartTrigger.h"
#include "tests/health/DamageFixtures.h"
#include "tests/support/FeedbackRecorder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Korvane::testing {
namespace {

using engine::testing::FeedbackRecorder;

// The tests compare layers with this value to see whether bones are in play, so it must differ
// from RagdollPart::kIgnoreLayer.
constexpr int kBoneLayer = 9;

// A body of two box bones lying on the ground beside each other, as a character's
// ragdoll would be built: the bones are kinematic while animated, the hips bone is the
// main body and sits under the armature while not ragdolled.
struct Ragdoll {
    // Plain pointers into the built hierarchy that own nothing; they dangle once the body is
    // destroyed.
    GameObject* root = nullptr;
    CountingHealth* health = nullptr;
    RagdollController* controller = nullptr;
    Transform* armature = nullptr;
    // The hips must stay first, since hips() and hipsBody() read index 0.
    std::vector<RagdollPart*> parts;
    FeedbackPlayer* feedback = nullptr;

    RagdollPart& hips() const { return *parts[0]; }
    Rigidbody& hipsBody() const { return *parts[0]->rigidbody(); }
};

// Makes a bone with its references set by hand. Lying at a height of 0.15, the 0.3 high box just
// touches a ground whose top is at 0. Hips at x 0 and arm at x 0.6 span -0.2 to 0.2 and 0.4 to
// 0.8, so the boxes do not overlap and push each other apart.
RagdollPart& AddBone(std::string_view name, Transform& parent, const Vector3& localPosition) {
    GameObject& bone = GameObject::Create(name, &parent);
    bone.SetLayer(kBoneLayer);
    bone.transform().SetLocalPosition(localPosition);
    auto& box = bone.AddComponent<BoxCollider>();
    box.SetSize(Vector3(0.4f, 0.3f, 0.3f));
    auto& body = bone.AddComponent<Rigidbody>();
    // An animated bone is moved by its transform, so the body starts kinematic. The controller
    // makes it dynamic when the ragdoll starts.
    body.SetKinematic(true);
    auto& part = bone.AddComponent<RagdollPart>();
    part._rigidbody = Ref<Rigidbody>(&body);
    part._collider = Ref<Collider>(&box);
    return part;
}

// Builds the body under `root` (also used as a pooled template's builder).
Ragdoll BuildRagdoll(GameObject& root, int hp = 1000) {
    Ragdoll r;
    r.root = &root;
    r.health = &root.AddComponent<CountingHealth>();
    // Written before the root is activated, so that the health wakes with this as its maximum.
    r.health->HP = hp;
    r.controller = &root.AddComponent<RagdollController>();
    r.controller->Health = Ref<Health>(r.health);
    r.feedback = &root.AddComponent<FeedbackPlayer>();
    r.feedback->Add<FeedbackPause>(0.5f);
    r.controller->_damageFeedback = Ref<FeedbackPlayer>(r.feedback);
    // The bones go under the armature and not directly under the root, because that is the parent
    // the hips leave when the body falls and return to when it stops.
    r.armature = &GameObject::Create("Armature", &root.transform()).transform();
    r.parts.push_back(&AddBone("Hips", *r.armature, Vector3(0, 0.15f, 0)));
    r.parts.push_back(&AddBone("Arm", *r.armature, Vector3(0.6f, 0.15f, 0)));
    // One rigidbody fills both roles here, hips and main body.
    r.controller->_hips = Ref<Rigidbody>(r.parts[0]->rigidbody());
    r.controller->_mainBody = Ref<Rigidbody>(r.parts[0]->rigidbody());
    r.controller->_root = Ref<Transform>(r.armature);
    // Same order as in `parts`, so an index means the same bone in both lists.
    for (RagdollPart* part : r.parts)
        r.controller->_ragdollParts.push_back(Ref<RagdollPart>(part));
    return r;
}

Ragdoll MakeRagdoll(int hp = 1000, const Vector3& position = Vector3::zero) {
    GameObject& root = GameObject::Create("Body");
    // Inactive until the wiring is done; otherwise the components would wake as they are added,
    // before the controller knows its health and bones.
    root.SetActive(false);
    root.transform().SetPosition(position);
    Ragdoll r = BuildRagdoll(root, hp);
    root.SetActive(true);
    return r;
}

void Ground() {
    GameObject& ground = GameObject::Create("Ground");
    // The box is 1 high and centred at -0.5, which puts its top at exactly 0. Only tests in which
    // something has to lie or land call this.
    ground.transform().SetPosition(Vector3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vector3(100, 1, 100));
}

// Not the opposite of BonesDynamic: with one bone kinematic and the other not, both return false.
// That way a half-finished switch fails whichever state a test expects.
bool BonesKinematic(const Ragdoll& r) {
    for (RagdollPart* part : r.parts)
        if (!part->rigidbody()->isKinematic()) return false;
    return true;
}
// Gravity is required too, since a non-kinematic bone without it would float instead of falling.
bool BonesDynamic(const Ragdoll& r) {
    for (RagdollPart* part : r.parts)
        if (part->rigidbody()->isKinematic() || !part->rigidbody()->useGravity()) return false;
    return true;
}

// A collision as the physics layer reports it to a bone.
Collision Hit(float impulse, float relativeSpeed, Rigidbody* striker = nullptr) {
    Collision c;
    // Impulse and relative speed are separate arguments because they decide different things: the
    // impulse sets the damage, the speed helps decide whether the blow counts and whether it
    // knocks the body over.
    c.impulse = Vector3(impulse, 0, 0);
    c.relativeVelocity = Vector3(relativeSpeed, 0, 0);
    c.rigidbody = striker;
    ContactPoint point;
    // The middle of the hips box's left face for a body standing at the origin.
    point.point = Vector3(-0.2f, 0.15f, 0);
    c.contacts.push_back(point);
    return c;
}

TEST(RagdollController, ADeathBeforeTheBonesAreReadyDoesNotRagdollAfterItDoesAndAResetStopsIt) {
    struct Case {
        int framesBeforeDeath;
        bool ragdolled;
    };
    // One frame after activation the controller is not yet inited, after two it is. The same Kill
    // therefore leaves the first body animated and drops the second.
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        TestWorld world;
        Ragdoll r = MakeRagdoll();
        world.Frames(c.framesBeforeDeath);
        std::vector<bool> reports;
        r.controller->OnRagdolled.Add([&](bool on) { reports.push_back(on); });
        EXPECT_EQ(r.controller->isInited(), c.ragdolled);
        r.health->Kill();
        EXPECT_EQ(r.controller->IsActive, c.ragdolled) << c.framesBeforeDeath;
        // Without a ragdoll there is nothing for the reset to stop, so the remaining checks are
        // for the ready body.
        if (!c.ragdolled) continue;
        EXPECT_TRUE(BonesDynamic(r));
        EXPECT_EQ(r.hips().transform().parent(), nullptr) << "the hips leave the animated hierarchy";

        // Resurrecting the body is enough to end the ragdoll: the health's reset reaches the
        // controller, which turns the bones kinematic and puts the hips back under the armature.
        r.health->ResetHP();
        EXPECT_FALSE(r.controller->IsActive);
        EXPECT_TRUE(BonesKinematic(r));
        EXPECT_EQ(r.hips().transform().parent(), r.armature);
        EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    }
}

// Shared setup for the settle timer: a body on the ground, ready to fall, with the time of each
// forced end written down.
class Settle : public ::testing::Test {
protected:
    TestWorld world;
    Ragdoll r;
    std::vector<float> ends; // seconds after the ragdoll started
    float started = 0;

    void SetUp() override {
        Ground();
        r = MakeRagdoll();
        world.Frames(2);
        // `started` is read when the event comes, not now, so a test can move the zero point
        // later, as the grab test does on release.
        r.controller->OnForcedRagdollEnd.Add([this] { ends.push_back(Time::time() - started); });
    }
    // Knocks the body over, by death or by a direct call, and takes that moment as zero. An ASSERT
    // in here leaves only this helper, not the test that called it.
    void Start(bool dead) {
        started = Time::time();
        if (dead) {
            r.health->Kill();
        } else {
            r.controller->StartRagdoll();
        }
        ASSERT_TRUE(r.controller->IsActive);
        // Drops ends noted before the fall, so that the counts cover this ragdoll alone.
        ends.clear();
    }
};

TEST_F(Settle, AStillRagdollEndsAtFiveSeconds) {
    Start(false);
    // 4.9 and 5.1 seconds bracket the limit, leaving room for the length of a frame.
    world.Seconds(4.9f);
    EXPECT_TRUE(r.controller->IsActive);
    world.Seconds(0.2f);
    EXPECT_FALSE(r.controller->IsActive);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0], 5.0f, 0.05f);
}

TEST_F(Settle, ADeadBodyStaysDownAndIsCheckedEverySecond) {
    Start(true);
    world.Seconds(7.5f);
    EXPECT_TRUE(r.controller->IsActive);
    // Checks fall at about 5, 6 and 7 seconds, which makes 3 within 7.5. Each reports an end, yet
    // the dead body stays a ragdoll. The lateness adds up from check to check, so the tolerance
    // grows from 0.05 to 0.15.
    ASSERT_EQ(ends.size(), 3u);
    // The timer runs down in the frames between checks, so each second is a frame long.
    for (size_t i = 0; i < ends.size(); ++i)
        EXPECT_NEAR(ends[i], 5.0f + static_cast<float>(i), 0.05f * static_cast<float>(i + 1));
}

TEST_F(Settle, AGrabFreezesTheTimerAndTheReleaseRestartsIt) {
    // Start is not needed, as the grab itself begins the ragdoll. Holding on for 10 seconds, twice
    // the settle time, must produce no end.
    r.controller->Grab(true);
    EXPECT_TRUE(r.controller->IsActive) << "grabbing knocks the body over";
    world.Seconds(10);
    EXPECT_TRUE(r.controller->IsActive);
    EXPECT_TRUE(ends.empty());
    // The zero point moves to the release: the next end has to come a full 5 seconds after it,
    // with no credit for the time spent held.
    started = Time::time();
    r.controller->Grab(false);
    world.Seconds(4.9f);
    EXPECT_TRUE(r.controller->IsActive);
    world.Seconds(0.2f);
    EXPECT_FALSE(r.controller->IsActive);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0], 5.0f, 0.05f);
}

TEST_F(Settle, TheCheckAlsoRunsWhileTheBodyIsAnimated) {
    // Kept as the game has it: an animated body counts as settled once a second.
    started = Time::time();
    // Only a lower bound is checked, because the test does not fix when the first of these checks
    // falls. Listeners must therefore expect the event without a ragdoll before it.
    world.Seconds(3.5f);
    EXPECT_FALSE(r.controller->IsActive);
    EXPECT_GE(ends.size(), 2u);
}

// A body with no ground under it. The bones are kinematic until something knocks them over, so
// they hold their place without one.
class Bones : public ::testing::Test {
protected:
    TestWorld world;
    Ragdoll r;
    void SetUp() override {
        r = MakeRagdoll();
        world.Frames(2);
    }
};

TEST_F(Bones, ImpactDamageIsCappedByTheBoneWeaponDamageIsNotAndBothThresholdsAreStrict) {
    struct Case {
        const char* name;
        float impulse, speed;
        int boneHealth;
        std::vector<int> bodyHits;
        int boneAfter;
    };
    // The damage is the impulse without its fraction, so 15.5 costs 15 and leaves 85 of 100. An
    // impact passes on only what the bone still had, 10 of 40 in the first row. An impulse of 15
    // or a speed of 6 is not enough; each has to be exceeded.
    const Case cases[] = {
        {"impact worth 40 on a bone with 10 left", 40, 7, 10, {10}, 0},
        {"impulse of exactly 15", 15, 7, 100, {}, 100},
        {"impulse just above 15", 15.5f, 7, 100, {15}, 85},
        {"relative speed of exactly 6", 40, 6, 100, {}, 100},
        {"a destroyed bone passes no impact on", 40, 7, 0, {}, 0},
    };
    for (const Case& c : cases) {
        r.health->hits.clear();
        // The bone's health is set by hand for each row so that one body can serve them all. The
        // rows take 25 of its 1000 HP together, far from a death that would change the outcome.
        r.hips()._health = c.boneHealth;
        r.hips().OnCollisionEnter(Hit(c.impulse, c.speed));
        EXPECT_EQ(r.health->hits, c.bodyHits) << c.name;
        EXPECT_EQ(r.hips()._health, c.boneAfter) << c.name;
    }
    EXPECT_FLOAT_EQ(r.controller->LastDamageTime, Time::time()) << "a blow that hurts nothing still counts";

    r.health->hits.clear();
    r.hips()._health = 10;
    GameObject& shooter = world.Create("Shooter");
    // Unlike an impact, a weapon hit is not limited by the 10 the bone has left: the bone goes to
    // 0 while the body takes the whole 40. The shooter is recorded as the damage source on the
    // way.
    r.hips().ApplyDamage(40, &shooter, Vector3(0, 1, -5));
    EXPECT_EQ(r.health->hits, std::vector<int>{40}) << "a weapon hit passes its whole damage";
    EXPECT_EQ(r.hips()._health, 0);
    EXPECT_EQ(r.health->DamageSource.get(), &shooter);
}

TEST_F(Bones, DamageReachingTheBodyPlaysTheFeedbackAtTheBoneUnlessTheBodyIsDead) {
    FeedbackRecorder recorder;
    r.hips().OnCollisionEnter(Hit(40, 7));
    ASSERT_EQ(recorder.Count(FeedbackEventKind::Played), 1);
    // The feedback's intensity is the damage, and its place is the bone's own position, not the
    // contact point on the face of its box.
    EXPECT_FLOAT_EQ(recorder.events()[0].intensity, 40);
    EXPECT_TRUE(VectorNear(recorder.events()[0].position, r.hips().transform().position()));

    r.health->KillNow();
    // The kill may leave entries of its own, so both records are emptied before the hit that has
    // to be ignored.
    recorder.Clear();
    r.health->hits.clear();
    const float before = r.controller->LastDamageTime;
    // Moves the clock on. Without this frame the last check would pass even if the hit had stamped
    // the current time.
    world.Frames(1);
    r.controller->ApplyDamage(30, Vector3::zero);
    EXPECT_TRUE(r.health->hits.empty());
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 0);
    EXPECT_FLOAT_EQ(r.controller->LastDamageTime, before);
}

TEST_F(Bones, AnInvulnerableBodysBonesTakeNoDamageAndAnImpactSkipsTheKnockDown) {
    GameObject& striker = world.Create("Striker");
    auto& strikerBody = striker.AddComponent<Rigidbody>();
    strikerBody.SetUseGravity(false);
    // Invulnerability is asked for at the bone, so even the bone's own health stays at 100 and not
    // just the body's. It blocks the knock-down as well, though the speed of 7 would be enough for
    // one.
    r.health->SetInvul(true);
    r.hips().OnCollisionEnter(Hit(40, 7, &strikerBody));
    r.hips().ApplyDamage(40, &striker, Vector3::zero);
    EXPECT_TRUE(r.health->hits.empty());
    EXPECT_EQ(r.hips()._health, 100);
    EXPECT_FALSE(r.controller->IsActive);

    r.health->SetInvul(false);
    r.hips().OnCollisionEnter(Hit(40, 7, &strikerBody));
    EXPECT_TRUE(r.controller->IsActive) << "the same blow knocks a vulnerable body over";
}

TEST(RagdollKnockDown, BySpeedOrByAHeavyStrikersContactPoint) {
    struct Case {
        const char* name;
        float mass, relativeSpeed, strikerSpeed;
        bool ragdolled;
        Vector3 bonePush; // the bone's velocity right after the blow
    };
    // Two separate ways to fall. A light striker needs relative speed: 3 does nothing, 4.5 does. A
    // striker heavier than 50 needs a contact point faster than 4 instead, and both limits are
    // strict. The push differs as well: the heavy one hands over its contact point's velocity of
    // 5, the light one the relative 4.5.
    const Case cases[] = {
        {"light, 3 m/s", 1, 3, 3, false, Vector3::zero},
        {"mass 60 whose contact point moves at 5 m/s", 60, 3, 5, true, Vector3(5, 0, 0)},
        {"mass 60 at exactly 4 m/s", 60, 3, 4, false, Vector3::zero},
        {"mass exactly 50 at 5 m/s", 50, 3, 5, false, Vector3::zero},
        {"light, relative speed 4.5", 1, 4.5f, 0, true, Vector3(4.5f, 0, 0)},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Ragdoll r = MakeRagdoll();
        world.Frames(2);
        GameObject& striker = world.Create("Striker");
        // Kept 5 m away so that no real contact mixes with the hand-made one.
        striker.transform().SetPosition(Vector3(-5, 0, 0));
        auto& body = striker.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.SetMass(c.mass);
        // The striker does not spin, so its contact point moves at this same velocity.
        body.SetVelocity(Vector3(c.strikerSpeed, 0, 0));
        // An impulse of 1 is far below the damage limit, which leaves the knock-down as the effect
        // under test.
        r.hips().OnCollisionEnter(Hit(1, c.relativeSpeed, &body));
        EXPECT_EQ(r.controller->IsActive, c.ragdolled) << c.name;
        EXPECT_TRUE(VectorNear(r.hipsBody().velocity(), c.bonePush)) << c.name;
    }
}

TEST(RagdollKnockDown, AFastStrikerGivesEveryBoneItsSpeedAndGetsItBackAfterOneStep) {
    TestWorld world;
    Ragdoll r = MakeRagdoll();
    world.Frames(2);
    GameObject& striker = world.Create("Striker");
    striker.transform().SetPosition(Vector3(-5, 0, 0));
    auto& body = striker.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    // The upward part shows that the whole vector is handed on, not just its length or its x.
    const Vector3 relative(6, 1, 0);
    Collision c = Hit(1, 0, &body);
    c.relativeVelocity = relative;
    r.hips().OnCollisionEnter(c);
    ASSERT_TRUE(r.controller->IsActive);
    for (RagdollPart* part : r.parts)
        EXPECT_TRUE(VectorNear(part->rigidbody()->velocity(), relative));
    // The striker's velocity is written back only after the next physics step, so right after the
    // blow it is still the old one. Code that reads it in the same step sees no change.
    EXPECT_TRUE(VectorNear(body.velocity(), Vector3::zero));
    world.FixedSteps(1);
    EXPECT_TRUE(VectorNear(body.velocity(), relative)) << "written after the physics step";
    // The return value tells whether a ragdoll was started. A second start on a fallen body
    // returns false.
    EXPECT_FALSE(r.controller->StartRagdoll(&body, relative)) << "already ragdolled";
}

TEST(RagdollKnockDown, AHeavyBoxThrownAtAStandingBodyKnocksItOverAndHurtsIt) {
    TestWorld world;
    Ground();
    Ragdoll r = MakeRagdoll();
    world.Frames(2);
    GameObject& box = world.Create("Crate");
    // The crate's front is at -1.75 and the hips begin at -0.2, a gap of 1.55 m that takes about
    // 0.13 seconds at 12 m/s. Its underside is at 0.025, so it passes over the ground without
    // touching it.
    box.transform().SetPosition(Vector3(-2, 0.15f, 0));
    box.AddComponent<BoxCollider>().SetSize(Vector3(0.5f, 0.25f, 0.5f));
    auto& crate = box.AddComponent<Rigidbody>();
    crate.SetUseGravity(false);
    // Well under the heavy limit of 50, so it is the speed of the crate that has to knock the body
    // over.
    crate.SetMass(10);
    crate.SetVelocity(Vector3(12, 0, 0));
    // Here the physics makes the contact itself, which covers the way from a real collision to the
    // bone.
    world.FixedSteps(20);
    EXPECT_TRUE(r.controller->IsActive);
    EXPECT_FALSE(r.health->hits.empty());
}

// A body destroyed while down takes its skeleton with it, though the hips left its hierarchy;
// one destroyed standing has it under itself anyway.
// A skin put on while the character is hidden (riding the titan) has its bones under an
// inactive object: the controller brings them into play before they first wake, and the
// waking took their colliders out again, so the next ragdoll fell through the floor.
TEST(RagdollController, BonesFirstWokenAfterTheControllerBroughtThemInKeepTheirColliders) {
    TestWorld world;
    Ground();
    GameObject& root = GameObject::Create("Body");
    root.SetActive(false);
    Ragdoll r = BuildRagdoll(root);
    // Must come before the root is activated. The bones then do not wake with it, while the
    // controller still initialises.
    r.armature->gameObject().SetActive(false);
    root.SetActive(true);
    world.Frames(2);
    ASSERT_TRUE(r.controller->isInited());
    // This is the bones' first waking, after the controller has already dealt with them. It must
    // not undo the state the controller gave their colliders.
    r.armature->gameObject().SetActive(true);
    world.Frames(1);
    for (RagdollPart* part : r.parts)
        EXPECT_TRUE(part->_collider->enabled()) << part->gameObject().name();
    r.controller->StartRagdoll();
    world.Frames(60);
    // A bone resting on the ground has its centre at least 0.15 up, half its smallest side. One
    // that fell through would be far below 0 after these 60 frames.
    EXPECT_GT(r.hipsBody().position().y, 0.05f) << "the ragdoll lies on the ground, not under it";
}

TEST(RagdollController, ABodyDestroyedWhileDownTakesItsSkeletonAlong) {
    for (bool down : {true, false}) {
        TestWorld world;
        Ragdoll r = MakeRagdoll();
        world.Frames(2);
        if (down) r.controller->StartRagdoll();
        // A Ref does not keep its object alive and reads false once the object is gone, which
        // makes it usable as a probe here.
        Ref<GameObject> hips(&r.hips().gameObject());
        // While the body is down the hips have no parent, so destroying the root's hierarchy alone
        // would not reach them. The raw pointers in `r` must not be used from here on.
        Object::Destroy(*r.root);
        world.Frames(1);
        EXPECT_FALSE(hips) << (down ? "down" : "standing");
    }
}

// Taken off for a respawn (not keeping its world place), a body's hips go back where they sat
// under its root; stopped by itself, the skeleton stays where it lay.
TEST(RagdollController, ForceDisabledForARespawnTheHipsSnapBackUnderTheRoot) {
    for (bool stays : {false, true}) {
        SCOPED_TRACE(stays ? "world position stays" : "snapped back");
        TestWorld world;
        // Away from the origin, so that mixing up local and world positions would show.
        Ragdoll r = MakeRagdoll(1000, Vector3(12, 1, 30));
        world.Frames(2);
        const Vector3 rest = r.hips().transform().position();
        r.controller->StartRagdoll();
        // There is no ground, so the hips fall freely and `lying` ends up clearly apart from
        // `rest`.
        world.Seconds(0.5f);
        const Vector3 lying = r.hips().transform().position();
        r.root->transform().SetPosition(Vector3(-20, 1, 5)); // the respawn moves the body
        // Hips without a parent do not follow the moved root. The argument decides whether they
        // stay at `lying` or return to their local place, which is (0, 0.15, 0) under the root and
        // so (-20, 1.15, 5) in the world.
        r.controller->ForceDisableRagdoll(stays);
        const Vector3 hips = r.hips().transform().position();
        if (stays) {
            EXPECT_TRUE(VectorNear(hips, lying, 1e-3f));
        } else {
            EXPECT_TRUE(VectorNear(hips, rest - Vector3(12, 1, 30) + Vector3(-20, 1, 5), 1e-3f))
                << hips.x << ", " << hips.y << ", " << hips.z;
        }
    }
}

TEST(RagdollController, KillRagdollThenDespawnBringsTheBonesBack) {
    struct Case {
        const char* name;
        bool dead;
    };
    for (const Case& c : {Case{"alive", false}, Case{"dead", true}}) {
        TestWorld world;
        // The template runs BuildRagdoll for its copies, so a pooled body is wired the same way as
        // the others.
        const Template prefab("PooledBody", [](GameObject& root) { BuildRagdoll(root); });
        GameObject& copy = Pool::Spawn(prefab, Vector3::zero, Quaternion::identity);
        auto* controller = copy.GetComponent<RagdollController>();
        auto* health = copy.GetComponent<Health>();
        world.Frames(2);
        if (c.dead) {
            health->Kill();
        } else {
            controller->StartRagdoll();
        }
        ASSERT_TRUE(controller->IsActive) << c.name;
        // Takes the body out of play without ending the ragdoll: the controller is disabled and
        // the bones are frozen, on the ignore layer, with their colliders off.
        controller->KillRagdoll();
        EXPECT_FALSE(controller->enabled()) << c.name;
        for (auto& part : controller->RagdollParts()) {
            EXPECT_EQ(part->gameObject().layer(), RagdollPart::kIgnoreLayer) << c.name;
            EXPECT_TRUE(part->rigidbody()->isKinematic()) << c.name;
            EXPECT_FALSE(part->collider()->enabled()) << c.name;
        }

        // Despawning has to undo that bone by bone, or the next user of the copy would get a body
        // nothing can touch. The pool keeps the copy, so `controller` stays valid afterwards.
        Pool::Despawn(copy);
        for (auto& part : controller->RagdollParts()) {
            EXPECT_EQ(part->gameObject().layer(), kBoneLayer) << c.name;
            EXPECT_TRUE(part->collider()->enabled()) << c.name;
        }
        // A dead body keeps its ragdoll until the next spawn resurrects it.
        EXPECT_EQ(controller->IsActive, c.dead) << c.name;
        // The result is not needed: the pool hands out the copy just returned, and the checks go
        // on through `controller`.
        Pool::Spawn(prefab, Vector3::zero, Quaternion::identity);
        EXPECT_FALSE(controller->IsActive) << c.name;
        for (auto& part : controller->RagdollParts())
            EXPECT_TRUE(part->rigidbody()->isKinematic()) << c.name;
    }
}

TEST_F(Bones, TeleportMovesTheBonesOutOfPlayAndBringsThemBackAFrameLater) {
    const Vector3 target(10, 2, 3);
    // The first part of the task runs before the call returns, as the checks below happen without
    // a frame in between. The rest continues a frame later.
    r.controller->TeleportAsync(target).Forget(r.controller);
    for (RagdollPart* part : r.parts) {
        // Both bones are put on the very same point, not side by side. Their boxes overlap there,
        // so they must be out of play until the pose has spread them again.
        EXPECT_TRUE(VectorNear(part->transform().position(), target));
        EXPECT_EQ(part->gameObject().layer(), RagdollPart::kIgnoreLayer);
        EXPECT_FALSE(part->collider()->enabled());
    }
    world.Frames(1);
    for (RagdollPart* part : r.parts) {
        EXPECT_EQ(part->gameObject().layer(), kBoneLayer);
        EXPECT_TRUE(part->collider()->enabled());
        // Back in play but still animated: a teleport must not turn a standing body into a
        // ragdoll.
        EXPECT_TRUE(part->rigidbody()->isKinematic());
    }
}

// Stopped, the bones turn kinematic and the animation poses them, in one frame where nothing
// eases them from where they lay (a stop in the air, new legs, the respawn's snap back). That
// jump, taken as a sweep, threw a light piece lying where a bone lands off at tens of m/s.
TEST(RagdollController, TheBonesJumpIntoTheAnimatedPoseWithoutThrowingWhatLiesThere) {
    TestWorld world;
    Ground();
    Ragdoll r = MakeRagdoll();
    world.Frames(2);
    r.controller->StartRagdoll();
    world.Seconds(1); // lying on the ground
    GameObject& piece = GameObject::Create("Splinter");
    // One metre to the side of the arm. The boxes reach 0.15 and 0.1 towards each other, so they
    // do not touch while the piece settles.
    piece.transform().SetPosition(r.parts[1]->transform().position() + Vector3(0, 0, 1));
    piece.AddComponent<BoxCollider>().SetSize(Vector3(0.2f, 0.1f, 0.2f));
    auto& body = piece.AddComponent<Rigidbody>();
    body.SetMass(0.3f);
    world.Seconds(0.5f); // settled on the ground beside the arm
    r.controller->StopRagdoll();
    ASSERT_TRUE(BonesKinematic(r));
    // The animation's pose puts the arm where the piece lies, a metre from where it lay.
    const Vector3 posed = piece.transform().position();
    float fastest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        // Repeated in each frame, as an animation would do it. The target was read once
        // beforehand, so the arm holds its place instead of chasing a piece that moves away.
        r.parts[1]->transform().SetPosition(posed);
        world.Frames(1);
        // The peak is kept because a piece thrown in the first frames could have slowed down by
        // the end of the loop.
        fastest = std::max(fastest, body.velocity().Magnitude());
    }
    EXPECT_LT(fastest, 5.0f) << "m/s the piece was thrown at";
    for (RagdollPart* part : r.parts) {
        EXPECT_EQ(part->gameObject().layer(), kBoneLayer) << "the bones are back in play";
        EXPECT_TRUE(part->collider()->enabled());
    }
}

// A skin's record of its bones, the way the character's skins carry one.
struct BoneRecord : Component, IRagdollBones {
    std::vector<Ref<RagdollPart>> bones;
    // Hands out a reference to the member, valid only as long as this component exists and its
    // list is not replaced.
    const std::vector<Ref<RagdollPart>>& ragdollBones() const override { return bones; }
};

TEST(RagdollController, AttachPartsPrefersTheSkinsRecord) {
    for (bool withHolder : {true, false}) {
        TestWorld world;
        Ragdoll r = MakeRagdoll();
        GameObject& skin = world.Create("Skin");
        RagdollPart& a = AddBone("A", skin.transform(), Vector3::zero);
        RagdollPart& b = AddBone("B", skin.transform(), Vector3(1, 0, 0));
        if (withHolder) {
            // The record lists only B while the hierarchy holds A and B, so the result shows which
            // of the two was used.
            skin.AddComponent<BoneRecord>().bones = {Ref<RagdollPart>(&b)};
        }
        // The new bones replace those the body was built with; neither of the old ones appears in
        // the expected lists. Without a record they come from the skin's hierarchy, in its order.
        r.controller->AttachParts(skin);
        std::vector<RagdollPart*> parts;
        for (auto& part : r.controller->RagdollParts())
            parts.push_back(part.get());
        const std::vector<RagdollPart*> expected =
            withHolder ? std::vector<RagdollPart*>{&b} : std::vector<RagdollPart*>{&a, &b};
        EXPECT_EQ(parts, expected);
    }
}

TEST(RagdollBones, ABoneWithoutAControllerIgnoresHitsAndATriggerWithoutARagdollIgnoresBodies) {
    TestWorld world;
    GameObject& loose = world.Create("Loose");
    RagdollPart& bone = AddBone("Bone", loose.transform(), Vector3::zero);
    // The bone belongs to no controller, so there is no body to pass anything to. Impact, weapon
    // hit and grab each have to return quietly.
    bone.OnCollisionEnter(Hit(40, 7));
    bone.ApplyDamage(40, nullptr, Vector3::zero);
    bone.Grab(true);
    EXPECT_EQ(bone._health, 0) << "never initialised";

    GameObject& zone = world.Create("Zone");
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize(Vector3(4, 4, 4));
    box.SetTrigger(true);
    zone.AddComponent<RagdollStartTrigger>();
    GameObject& ball = world.Create("Ball");
    // In the middle of the zone, which reaches from -2 to 2, so the overlap exists from the first
    // step. Nothing is asserted afterwards: getting through the steps is the check.
    ball.transform().SetPosition(Vector3(0, 0, 0));
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>().SetUseGravity(false);
    world.FixedSteps(2); // no ragdoll to start: nothing happens
}

TEST(RagdollBones, AStartTriggerKnocksOverABodyThatEntersIt) {
    TestWorld world;
    GameObject& zone = world.Create("Zone");
    // The zone covers x from 4 to 6, while the body at the origin ends at 0.8. The first steps
    // therefore show that nothing starts without an overlap.
    zone.transform().SetPosition(Vector3(5, 0, 0));
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize(Vector3(2, 2, 2));
    box.SetTrigger(true);
    zone.AddComponent<RagdollStartTrigger>();
    Ragdoll r = MakeRagdoll();
    world.Frames(2);
    world.FixedSteps(2);
    EXPECT_FALSE(r.controller->IsActive);
    // Lowered by the bones' own height of 0.15, so the hips arrive at the zone's centre. The bones
    // are still kinematic, so the trigger has to notice bodies moved by their transform.
    r.root->transform().SetPosition(Vector3(5, -0.15f, 0));
    world.FixedSteps(2);
    EXPECT_TRUE(r.controller->IsActive);
}

class Tint : public ::testing::Test {
protected:
    TestWorld world;
    Ragdoll r;
    MeshRenderer* renderer = nullptr;

    void SetUp() override {
        GameObject& helper = world.Create("Colors");
        // Inactive until its gradient is set, so the helper does not wake without one. It is also
        // in place before the ragdoll whose bones use it.
        helper.SetActive(false);
        helper.AddComponent<BoneRenderersColorHelper>()._gradient =
            Gradient::Between(Color::red, Color::green);
        helper.SetActive(true);
        r = MakeRagdoll();
        renderer = &r.hips().gameObject().AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(Material::Create(ShaderKind::Transparent, Color::white));
        // Added before the frames that initialise the controller. After them the white material
        // already shows alpha 0, as the first tint test checks.
        r.hips()._renderers.push_back(Ref<Renderer>(renderer));
        world.Frames(2);
    }
    Color color() { return renderer->materials()[0]->color(); }
};

TEST_F(Tint, TheTintFollowsTheBonesHealthAndFadesAfterThreeSeconds) {
    EXPECT_EQ(color().a, 0) << "transparent until hurt";
    // An impulse of 50 takes the bone from 100 to 50, and that half is the point at which the
    // gradient is read.
    r.hips().OnCollisionEnter(Hit(50, 7));
    // The colour is given a moment to arrive. From here the checks fall at 2.9 seconds, still
    // opaque, and at 4.2 seconds, when the fade has to be over.
    world.Seconds(0.2f);
    const Color half = Gradient::Between(Color::red, Color::green).Evaluate(0.5f);
    EXPECT_NEAR(color().r, half.r, 1e-3f);
    EXPECT_NEAR(color().g, half.g, 1e-3f);
    EXPECT_NEAR(color().a, 1, 1e-3f);
    world.Seconds(2.7f);
    EXPECT_NEAR(color().a, 1, 1e-3f) << "still shown just before the fade";
    world.Seconds(1.3f);
    EXPECT_NEAR(color().a, 0, 1e-3f);
}

TEST_F(Tint, ASecondHitCancelsTheFirstHitsPendingFade) {
    r.hips().OnCollisionEnter(Hit(50, 7));
    world.Seconds(2.5f);
    // 50 - 50 leaves 0, the red end of the gradient. The fade now has to be counted from this hit.
    r.hips().OnCollisionEnter(Hit(50, 7)); // the bone is now destroyed: red
    // 3.7 seconds after the first hit and only 1.2 after the second: a fade left over from the
    // first would already have lowered the alpha. The last wait ends 4.2 seconds after the second
    // hit.
    world.Seconds(1.2f);                   // past the first hit's fade
    EXPECT_NEAR(color().r, 1, 1e-3f);
    EXPECT_NEAR(color().g, 0, 1e-3f);
    EXPECT_NEAR(color().a, 1, 1e-3f) << "the new colour does not fade early";
    world.Seconds(3.0f);
    EXPECT_NEAR(color().a, 0, 1e-3f);
}

TEST_F(Tint, ABoneWithoutAMaximumShowsNothing) {
    // The tint needs health divided by maximum, which does not exist for 0. Both ways of showing
    // damage, directly and through a hit, must leave the bone transparent.
    r.hips()._maxHealth = 0;
    r.hips().ShowDamage(0.5f);
    r.hips().ApplyDamage(10, nullptr, Vector3::zero);
    world.Seconds(0.5f);
    EXPECT_EQ(color().a, 0);
    EXPECT_EQ(r.health->hits, std::vector<int>{10}) << "the body is still hurt";
}

} // namespace
} // namespace Korvane::testing
