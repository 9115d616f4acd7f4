/*
 * Checks small scene components and two spatial jobs: distance searches, a box test, a bullet's
 * flight, first-instance singletons, followers, tweens, detaching on destroy and placing one
 * object at another. The job tests call Execute directly, index by index, while the component
 * tests build a world, let frames or seconds pass and compare the resulting transforms and flags.
 * The tests share no state; ExpectNear is their one common helper.
 */
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "foundation/camera/AimTargetNoLock.h"
#include "foundation/camera/CameraRenderDistancesSetup.h"
#include "foundation/camera/VirtualCameraPlacer.h"
#include "foundation/objects/CharacterCenter.h"
#include "foundation/objects/DebugBullet.h"
#include "foundation/objects/DeleteDisabled.h"
#include "foundation/objects/DestroyBotsInStaticZone.h"
#include "foundation/objects/DetachChildrenOnDestroy.h"
#include "foundation/objects/DetachOnDestroy.h"
#include "foundation/objects/HandGizmo.h"
#include "foundation/objects/IsAkimbo.h"
#include "foundation/objects/LerpFollower.h"
#include "foundation/objects/LinkPosition.h"
#include "foundation/objects/LookAtRotation.h"
#include "foundation/objects/Reparent.h"
#include "foundation/objects/UnlockWeaponInTEST.h"
#include "foundation/physics/FindClosestTriangleJob.h"
#include "foundation/physics/NearestPointJob.h"
#include "foundation/physics/SpherecastNearest.h"
#include "foundation/physics/TPRigidbody.h"
#include "foundation/render/PPController.h"
#include "foundation/tweening/AutoRotateWithTween.h"
#include "foundation/tweening/TweenScale.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Compares axis by axis, so the tolerance holds for each axis separately and a failure shows which
// one is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SpatialJobsTest, NearestPointDistancesPerVertex) {
    NearestPointJob job{NativeArray<Vector3>(3), Vector3(1, 0, 0), NativeArray<float>(3)};
    job.Vertices[0] = Vector3(1, 0, 0);
    job.Vertices[1] = Vector3(4, 4, 0);
    job.Vertices[2] = Vector3(1, 0, -2);
    for (int i = 0; i < 3; ++i)
        job.Execute(i);
    EXPECT_FLOAT_EQ(job.Distances[0], 0);
    // The offset is (3, 4, 0), so the result is 5. A squared distance would give 25.
    EXPECT_FLOAT_EQ(job.Distances[1], 5);
    EXPECT_FLOAT_EQ(job.Distances[2], 2);
    job.Vertices.Dispose();
    job.Distances.Dispose();
}

TEST(SpatialJobsTest, ClosestTriangleByCentroidStartsAfreshAtIndexZero) {
    NativeArray<VertexData> vertices(6);
    const Vector3 points[] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 0, 0}, {13, 0, 0}, {10, 3, 0}};
    // The second value, i / 3, is 0 for the first three vertices and 1 for the last three,
    // matching the triangle each belongs to.
    for (int i = 0; i < 6; ++i)
        vertices[i] = VertexData{points[i], i / 3};
    NativeArray<TriangleData> triangles(2);
    triangles[0] = {0, 1, 2}; // centroid (1, 1, 0)
    triangles[1] = {3, 4, 5}; // centroid (11, 1, 0)

    // The point is the centroid of triangle 1, hence the final distance of 0. The job starts with
    // a best distance of 0, which no triangle could beat if it counted, so finding index 1 shows
    // that index 0 overwrites it.
    FindClosestTriangleJob job{Vector3(11, 1, 0), vertices, triangles, 0.0f, -1};
    for (int i = 0; i < 2; ++i)
        job.Execute(i);
    EXPECT_EQ(job.closestTriangleIndex, 1);
    EXPECT_FLOAT_EQ(job.closestDistance, 0);

    // One triangle: index 0 wins whatever the earlier best distance was.
    for (float earlier : {0.0f, 1e9f}) {
        // The point lies 4 away from the centroid (1, 1, 0) along z. An earlier best of 0 could
        // not be beaten and one of 1e9 easily could, yet both runs must end with index 0 and
        // distance 4, and the old index 7 must be gone.
        FindClosestTriangleJob one{Vector3(1, 1, 4), vertices, triangles, earlier, 7};
        one.Execute(0);
        EXPECT_EQ(one.closestTriangleIndex, 0);
        EXPECT_FLOAT_EQ(one.closestDistance, 4);
    }
    vertices.Dispose();
    triangles.Dispose();
}

TEST(DestroyBotsInStaticZoneTest, BoxIsTakenWhenTheObjectWakes) {
    testing::TestWorld world;
    GameObject& zone = world.Create("Zone");
    zone.transform().SetPosition(Vector3(5, 0, 0));
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize(Vector3(2, 2, 2));
    // Without a wired collider it takes the box on its own object when it wakes.
    auto& check = zone.AddComponent<DestroyBotsInStaticZone>();
    // A size of 2 around (5, 0, 0) spans 4 to 6 in x and -1 to 1 in y and z, so 5.9 is inside and
    // 6.1 outside.
    EXPECT_TRUE(check.IsPointInBox(Vector3(5.9f, 0.5f, -0.9f)));
    EXPECT_FALSE(check.IsPointInBox(Vector3(6.1f, 0, 0)));
    // The collider itself is now around x = 50, so a hit at x = 5 can only come from bounds stored
    // at wake.
    zone.transform().SetPosition(Vector3(50, 0, 0));
    world.Frames(1);
    EXPECT_TRUE(check.IsPointInBox(Vector3(5, 0, 0))) << "a later move is not seen";
}

TEST(DebugBulletTest, FliesTwoSecondsAndShootingAgainChangesNothing) {
    testing::TestWorld world;
    GameObject& gun = world.Create("Gun");
    gun.transform().SetPosition(Vector3(0, 1, 0));
    GameObject& bulletObject = world.Create("Bullet", &gun.transform());
    auto& bullet = bulletObject.AddComponent<Bots::DebugBullet>();
    Transform& target = world.Create("Target").transform();
    target.SetPosition(Vector3(0, 1, 100));
    // Shoot has to activate the bullet itself, so it starts inactive.
    bulletObject.SetActive(false);

    bullet.Shoot(target);
    EXPECT_TRUE(bulletObject.activeSelf());
    // Without a parent the bullet flies in world space and does not follow the gun's movements.
    EXPECT_EQ(bulletObject.transform().parent(), nullptr);
    world.Seconds(1);
    // The bullet covers about 25 units in a second along +Z; the wide tolerance leaves room for
    // the size of the frame steps.
    ExpectNear(bulletObject.transform().position(), Vector3(0, 1, 25), 0.5f);

    // A second shot toward elsewhere, while flying: only the activation.
    target.SetPosition(Vector3(100, 1, 0));
    // Deactivated by hand in mid-flight, so that the second Shoot has an activation to perform.
    // The direction must remain that of the first shot.
    bulletObject.SetActive(false);
    bullet.Shoot(target);
    EXPECT_TRUE(bulletObject.activeSelf());
    ExpectNear(bullet.direction(), Vector3(0, 0, 1));
    // This brings the total to 2.1 s, just past the two seconds of the first shot. Had the second
    // call restarted the flight, 0.9 s would still remain.
    world.Seconds(1.1f);
    EXPECT_FALSE(bullet.inShoot()) << "the first shot's end still stands";
    EXPECT_FALSE(bulletObject.activeSelf());
    // At the end of its flight the bullet goes back under the gun at local zero, ready for the
    // next shot.
    EXPECT_EQ(bulletObject.transform().parent(), &gun.transform());
    ExpectNear(bulletObject.transform().localPosition(), Vector3::zero);

    // A target on top of it gives no direction.
    target.SetPosition(gun.transform().position());
    bullet.Shoot(target);
    // The bullet sits at the gun's position, so the offset to the target has no length. The
    // direction must come out as zero and not as the NaN that dividing by that length would give.
    ExpectNear(bullet.direction(), Vector3::zero);
}

TEST(SingletonsTest, FirstInstanceWins) {
    testing::TestWorld world;
    auto& aim = world.Create("Aim").AddComponent<AimTargetNoLock>();
    GameObject& secondAim = world.Create("Aim2");
    secondAim.AddComponent<AimTargetNoLock>();
    EXPECT_EQ(AimTargetNoLock::Instance(), &aim);
    EXPECT_EQ(AimTargetNoLock::T(), &aim.transform());
    // The second component takes its whole object with it, and this already shows when
    // AddComponent returns, without a frame in between.
    EXPECT_TRUE(secondAim.IsDestroyed());
    aim.transform().SetPosition(Vector3(1, 2, 3));
    world.Frames(1);
    ExpectNear(AimTargetNoLock::Pos(), Vector3(1, 2, 3));

    auto& pp = world.Create("PP").AddComponent<PPController>();
    GameObject& secondPP = world.Create("PP2");
    secondPP.AddComponent<PPController>();
    EXPECT_EQ(PPController::Instance(), &pp);
    EXPECT_TRUE(secondPP.IsDestroyed());

    // The test switch removes only its second component, not the object.
    auto& unlock = world.Create("Unlock").AddComponent<UnlockWeaponInTEST>();
    GameObject& other = world.Create("Unlock2");
    auto& secondUnlock = other.AddComponent<UnlockWeaponInTEST>();
    EXPECT_EQ(UnlockWeaponInTEST::Instance(), &unlock);
    EXPECT_TRUE(secondUnlock.IsDestroyed());
    EXPECT_FALSE(other.IsDestroyed());
}

TEST(FollowersTest, FixedFractionPerFrame) {
    testing::TestWorld world;
    Transform& target = world.Create("Target").transform();
    target.SetPosition(Vector3(10, 0, 0));
    auto& lerp = world.Create("Lerp").AddComponent<LerpFollower>();
    lerp.Target = &target;
    auto& link = world.Create("Link").AddComponent<LinkPosition>();
    link._target = &target;
    target.SetRotation(Quaternion::Euler(0, 90, 0));
    // This captures the target's position of (10, 0, 0) for the link without moving the link yet.
    // LerpFollower has no such step and follows the target to -10.
    link.ManualUpdate();
    target.SetPosition(Vector3(-10, 0, 0)); // captured before this move

    world.Frames(2, 0.5f); // the frame time does not matter
    // Each frame closes a fixed share of the gap. The lerp follower keeps 0.8 of it, so 0.64 is
    // left after two frames and it stands at -3.6. The link keeps only 0.2, so 0.04 is left and it
    // stands at 9.6.
    ExpectNear(lerp.transform().position(), Vector3(-10 * (1 - 0.8f * 0.8f), 0, 0));
    ExpectNear(link.transform().position(), Vector3(10 * (1 - 0.2f * 0.2f), 0, 0));
    // The rotation is already complete, whereas the same share as for the position would leave 3.6
    // of the 90 degrees.
    EXPECT_NEAR(Quaternion::Angle(link.transform().rotation(), target.rotation()), 0, 1e-3f);

    auto& look = world.Create("Look").AddComponent<LookAtRotation>();
    look._target = &target;
    world.Frames(1);
    // The target lies at x = -10 as seen from the origin. Copying its rotation of 90 degrees about
    // Y would give +X instead.
    ExpectNear(look.transform().forward(), Vector3(-1, 0, 0));
}

TEST(TweenScaleTest, GrowsFromTheStartFractionToTheAuthoredScale) {
    testing::TestWorld world;
    GameObject& object = world.Create("Grow");
    object.transform().SetLocalScale(Vector3(2, 2, 2));
    object.AddComponent<TweenScale>();
    // The scale drops to a tenth of the authored 2 as soon as the component is added, so the full
    // size is not seen for a frame first.
    ExpectNear(object.transform().localScale(), Vector3(0.2f, 0.2f, 0.2f));
    world.Seconds(0.25f);
    float mid = object.transform().localScale().x;
    // The strict bounds only ask that growth is under way, which leaves the shape of the easing
    // curve open.
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 2.0f);
    world.Seconds(0.3f);
    ExpectNear(object.transform().localScale(), Vector3(2, 2, 2));
}

TEST(AutoRotateWithTweenTest, TurnsInUnscaledTimeAndANewSpeedStopsTheReset) {
    testing::TestWorld world;
    GameObject& object = world.Create("Fan");
    auto& fan = object.AddComponent<AutoRotateWithTween>();
    EXPECT_EQ(fan.defaultSpeed(), Vector3(100, 0, 0));
    Time::SetTimeScale(0);
    // Ten frames of 0.01 s make 0.1 s of unscaled time, and at 100 degrees per second that is the
    // 10 degrees expected below.
    world.Frames(10, 0.01f);
    Time::SetTimeScale(1);
    EXPECT_NEAR(Quaternion::Angle(object.transform().localRotation(), Quaternion::identity), 10, 0.05f);

    fan.TweenSpeedY(50);
    world.Seconds(0.5f);
    // The default 100 on X is gone: a new Y speed replaces the whole vector and not just one axis.
    ExpectNear(fan.RotationSpeed, Vector3(0, 50, 0));
    fan.TweenResetSpeed(1);
    world.Seconds(0.2f);
    // The reset must still be running here, or the next call would have nothing to stop.
    ASSERT_TRUE(fan.resetTween.IsActive());
    fan.TweenSpeedX(30);
    EXPECT_FALSE(fan.resetTween.IsActive());
    // Time enough for a surviving reset to show, since it would pull the speed towards the default
    // of 100 on X and away from 30.
    world.Seconds(1.5f);
    ExpectNear(fan.RotationSpeed, Vector3(30, 0, 0), 1e-3f);
}

TEST(DetachOnDestroyTest, TargetsAndChildrenSurviveTheirHolder) {
    testing::TestWorld world;
    GameObject& holder = world.Create("Holder");
    holder.transform().SetPosition(Vector3(3, 0, 0));
    GameObject& part = world.Create("Part", &holder.transform());
    // Starts inactive, so the test can see that its release also activates it.
    part.SetActive(false);
    holder.AddComponent<DetachOnDestroy>()._targets = {&part.transform()};
    GameObject& stuck = world.Create("Stuck", &holder.transform());
    stuck.transform().SetLocalPosition(Vector3(0, 1, 0));
    GameObject& gone = world.Create("Gone", &holder.transform());
    auto& detach = holder.AddComponent<DetachChildrenOnDestroy>();
    bool stillChild = false;
    detach.CustomOnDestroy = [&] { stillChild = stuck.transform().parent() == &holder.transform(); };
    detach._detachChildren = {&stuck.transform(), &gone.transform()};
    // The destroyed child stays in the list, so detaching has to cope with an entry that is
    // already gone.
    Object::Destroy(gone);

    Object::Destroy(holder);
    world.Frames(1);
    EXPECT_TRUE(stillChild) << "the callback runs before anything is detached";
    EXPECT_FALSE(part.IsDestroyed());
    EXPECT_TRUE(part.activeSelf());
    EXPECT_EQ(part.transform().parent(), nullptr);
    EXPECT_FALSE(stuck.IsDestroyed());
    // The holder's (3, 0, 0) plus the local (0, 1, 0): detaching keeps the world position.
    ExpectNear(stuck.transform().position(), Vector3(3, 1, 0));
}

TEST(TransformComponentsTest, ReparentTeleportAndCameraPlacer) {
    testing::TestWorld world;
    Transform& parent = world.Create("Parent").transform();
    parent.SetPosition(Vector3(0, 5, 0));
    GameObject& object = world.Create("Object");
    object.transform().SetPosition(Vector3(1, 0, 0));
    auto& reparent = object.AddComponent<Reparent>();
    reparent._targetParent = &parent;
    reparent.Apply();
    EXPECT_EQ(object.transform().parent(), &parent);
    // The world position is kept under the new parent at (0, 5, 0), which makes the local position
    // (1, -5, 0).
    ExpectNear(object.transform().position(), Vector3(1, 0, 0));

    GameObject& body = world.Create("Body");
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    auto& tp = body.AddComponent<TPRigidbody>();
    tp._rigidbody = &rb;
    tp.TP(object.transform());
    // The object's local position now differs from its world position, so this also shows that TP
    // moves the body to the world one.
    ExpectNear(rb.position(), Vector3(1, 0, 0));

    GameObject& cameraObject = world.Create("VirtualCamera");
    auto& placer = object.AddComponent<VirtualCameraPlacer>();
    placer._camera = &cameraObject.AddComponent<VirtualCamera>();
    world.Frames(1);
    ExpectNear(cameraObject.transform().position(), Vector3(1, 0, 0));
}

} // namespace
} // namespace engine
