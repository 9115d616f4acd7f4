/*
 * Checks transforms inside a live world: how poses compose, who hears about a change, what
 * reparenting keeps, and how templates turn into objects. Each test builds its own TestWorld and
 * creates objects through it, so no hierarchy carries over between tests. Templates differ in
 * lifetime: a function-local static registers them, and the test's world then makes instances or a
 * prototype from them. Positions are compared with a tolerance, while parents, children and
 * prototypes are compared by address.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {
// Compares axis by axis, so a failure shows which component is off. The tolerance absorbs float
// error from composing rotations and scales.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(TransformTest, WorldPoseComposesThroughTheHierarchy) {
    TestWorld world;
    Transform& parent = world.Create("parent").transform();
    Transform& child = world.Create("child", &parent).transform();
    parent.SetPosition(Vector3(1, 0, 0));
    parent.SetRotation(Quaternion::Euler(0, 90, 0));
    parent.SetLocalScale(Vector3(2, 2, 2));
    // Through the parent, (0, 0, 1) scales to (0, 0, 2), turns to (2, 0, 0), and the parent's own
    // (1, 0, 0) makes it (3, 0, 0).
    child.SetLocalPosition(Vector3(0, 0, 1));

    // Forward of a parent turned 90 degrees about Y is +X; scale 2 doubles the offset.
    ExpectNear(child.position(), Vector3(3, 0, 0));
    ExpectNear(child.forward(), Vector3(1, 0, 0));
    ExpectNear(parent.InverseTransformPoint(child.position()), Vector3(0, 0, 1));

    // The version is compared for inequality alone, so the test doesn't depend on how far one move
    // advances it.
    uint32_t before = child.changeVersion();
    parent.Translate(Vector3(0, 1, 0), Space::World);
    EXPECT_NE(child.changeVersion(), before) << "a parent's move changes the child's world pose";
    ExpectNear(child.position(), Vector3(3, 1, 0));
}

namespace {
// Counts callbacks, so a test can tell a missed notification from a doubled one.
struct CountingWatch final : TransformWatch {
    int heard = 0;
    void OnTransformChanged() override { ++heard; }
};
} // namespace

TEST(TransformTest, WatchesHearOwnAndAncestorMovesUntilRemovedOrTheirTransformGoes) {
    TestWorld world;
    GameObject& parentObject = world.Create("parent");
    Transform& parent = parentObject.transform();
    Transform& child = world.Create("child", &parent).transform();
    CountingWatch onParent, onChild, second;
    // Attaching doesn't notify by itself: the counts below match exactly the moves made after this
    // point.
    parent.AddWatch(onParent);
    child.AddWatch(onChild);
    child.AddWatch(second);
    child.SetLocalPosition(Vector3(1, 0, 0));
    // This reaches the child's watches as their second notification, after the child's own move,
    // but is the first for the parent's watch.
    parent.SetPosition(Vector3(0, 2, 0));
    EXPECT_EQ(onParent.heard, 1) << "a child's move leaves the parent's pose alone";
    EXPECT_EQ(onChild.heard, 2);
    EXPECT_EQ(second.heard, 2);
    // The physics layer's own writes: the node's watches stay quiet, its children's hear.
    parent.SetPositionAndRotationUnwatched(Vector3(0, 3, 0), Quaternion::identity);
    EXPECT_EQ(onParent.heard, 1);
    EXPECT_EQ(onChild.heard, 3);
    // Just one of the child's two watches goes; the other must go on counting, from 3 to 4.
    child.RemoveWatch(onChild);
    child.SetLocalPosition(Vector3(2, 0, 0));
    EXPECT_EQ(onChild.heard, 3);
    EXPECT_EQ(second.heard, 4);
    EXPECT_EQ(onChild.watched(), nullptr);
    EXPECT_EQ(second.watched(), &child);
    // Destroying the parent takes the child with it, which is why the watch still attached to the
    // child is released too.
    world.world().DestroyImmediate(parentObject);
    EXPECT_EQ(onParent.watched(), nullptr) << "a watch lets go of a transform that goes away";
    EXPECT_EQ(second.watched(), nullptr);
}

TEST(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalPose) {
    TestWorld world;
    Transform& parent = world.Create("parent").transform();
    parent.SetPosition(Vector3(0, 5, 0));
    parent.SetRotation(Quaternion::Euler(0, 45, 0));
    Transform& kept = world.Create("kept").transform();
    kept.SetPosition(Vector3(1, 2, 3));
    // With true, the local pose has to be recomputed against the parent's lift of 5 and turn of 45
    // degrees for the world position to hold.
    kept.SetParent(&parent, true);
    ExpectNear(kept.position(), Vector3(1, 2, 3));

    Transform& local = world.Create("local").transform();
    local.SetPosition(Vector3(1, 0, 0));
    // With false, the numbers stay and their meaning changes: (1, 0, 0) is now an offset from the
    // parent.
    local.SetParent(&parent, false);
    ExpectNear(local.localPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(parent.childCount(), 2);
    EXPECT_EQ(parent.Find("local"), &local);

    // A parent cannot move under its own child.
    parent.SetParent(&kept);
    // The refused call leaves the parent a root and logs an error, so no cycle forms in the
    // hierarchy.
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "descendant"));
}

TEST(TransformTest, ReparentingUnderAnInactiveParentDisablesTheChild) {
    TestWorld world;
    // Remembers the last callback, which shows whether the component is effectively enabled,
    // whatever its own setting.
    struct Flag : Component {
        bool on = false;
        void OnEnable() override { on = true; }
        void OnDisable() override { on = false; }
    };
    GameObject& hidden = world.Create("hidden");
    hidden.SetActive(false);
    GameObject& object = world.Create("object");
    auto& flag = object.AddComponent<Flag>();
    EXPECT_TRUE(flag.on);
    // The object is never deactivated itself. The hidden parent turns it off, so detaching it is
    // enough to turn it on again.
    object.transform().SetParent(&hidden.transform());
    EXPECT_FALSE(flag.on);
    EXPECT_FALSE(object.activeInHierarchy());
    object.transform().SetParent(nullptr);
    EXPECT_TRUE(flag.on);
}

TEST(TransformTest, TemplatesBuildAFreshHierarchyAtAPose) {
    TestWorld world;
    // The static local registers the name once per process, even if the test is repeated.
    static const Template& crate = Template::Register("TransformTestCrate", [](GameObject& root) {
        root.transform().SetPosition(Vector3(0, 10, 0));
        GameObject::Create("lid", &root.transform()).transform().SetLocalPosition(Vector3(0, 1, 0));
    });
    GameObject& atOwnPose = world.world().Instantiate(crate);
    ExpectNear(atOwnPose.transform().position(), Vector3(0, 10, 0));
    // The given pose replaces the root pose set by the builder, so the lid sits at (5, 0, 0) + (0,
    // 1, 0) and not at height 11.
    GameObject& placed = world.world().Instantiate(crate, Vector3(5, 0, 0), Quaternion::identity);
    ExpectNear(placed.transform().Find("lid")->position(), Vector3(5, 1, 0));
    EXPECT_NE(&atOwnPose, &placed);
    EXPECT_EQ(Template::Find("TransformTestCrate"), &crate);
    EXPECT_EQ(Template::Find("missing"), nullptr);
}

TEST(TransformTest, PrototypesShowWhatATemplateHoldsWithoutWakingIt) {
    TestWorld world;
    // The value proves that the builder ran; the flag proves that Awake did not.
    struct Marker : Component {
        int value = 0;
        bool woke = false;
        void Awake() override { woke = true; }
    };
    static const Template& marked = Template::Register(
        "TransformTestMarked", [](GameObject& root) { root.AddComponent<Marker>().value = 7; });
    GameObject& prototype = world.world().Prototype(marked);
    ASSERT_NE(prototype.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(prototype.GetComponent<Marker>()->value, 7);
    EXPECT_FALSE(prototype.GetComponent<Marker>()->woke);
    EXPECT_FALSE(prototype.activeInHierarchy());
    EXPECT_EQ(&world.world().Prototype(marked), &prototype) << "built once per world";
    EXPECT_EQ(world.world().FindFirstObjectOfType<Marker>(), nullptr) << "inactive: not found by default";
}
