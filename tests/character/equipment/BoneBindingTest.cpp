/*
 * Checks the helpers that tie meshes and loose objects to a character's skeleton, and the
 * mirroring and texture-clearing helpers beside them. A renderer's bones are turned into a map by
 * name, and the same name rule decides both which bones a second mesh gets and which bone a holder
 * is parented to. The other tests pin the arithmetic of scales, positions, angles and colours to
 * numbers worked out by hand. The test world is created first in a test or in a case, because the
 * other objects live in it and nothing may carry over.
 */
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/Extensions.h"
#include "character/equipment/RenderTextureExtensions.h"
#include "character/equipment/TransformMirror.h"
#include "engine/core/Mathf.h"
#include "engine/render/RenderTexture.h"
#include "tests/character/SkinRig.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace Korvane::testing {
namespace {

// Compares axis by axis, so a failure names the axis that is off. The tolerance absorbs float
// rounding from multiplying and dividing through parent transforms.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Measures the angle between the rotations instead of comparing components, since q and -q
// describe the same rotation.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_LT(Quaternion::Angle(actual, expected), 0.05f);
}

TEST(ExtensionsTest, NameBindingUsesTheLaterOfTwoBonesOfTheSameName) {
    engine::testing::TestWorld world;
    GameObject& skeleton = world.Create("Skeleton");
    Transform& first = world.Create("Hand", &skeleton.transform()).transform();
    Transform& spine = world.Create("Spine", &skeleton.transform()).transform();
    Transform& second = world.Create("Hand", &spine).transform();
    auto& source = skeleton.AddComponent<SkinnedMeshRenderer>();
    // Four entries give a map of two: the null is skipped, and the Hand at index 3 overwrites the
    // Hand at index 0.
    source.SetBones(std::vector<Transform*>{&first, &spine, nullptr, &second});

    Extensions::BoneMap map = Extensions::GetBoneMap(source);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["Hand"], &second);

    // Foot has no match in the source. Its place must become null instead of being dropped,
    // because vertex weights refer to bones by index and Spine has to stay at index 2.
    SkinnedMeshRenderer& target = ForeignMesh("Target", nullptr, {"Hand", "Foot", "Spine"});
    Transform* ownRoot = target.rootBone();
    Extensions::CopyBonesFrom(target, source);
    ASSERT_EQ(target.bones().size(), 3u);
    EXPECT_EQ(target.bones()[0].get(), &second);
    EXPECT_EQ(target.bones()[1].get(), nullptr);
    EXPECT_EQ(target.bones()[2].get(), &spine);
    EXPECT_EQ(target.rootBone(), ownRoot) << "name binding leaves the root bone alone";

    GameObject& holders = world.Create("Holders");
    Transform& grip = world.Create("Grip", &holders.transform()).transform();
    auto& slots = skeleton.AddComponent<CharRenderersController>();
    // Attaching resolves a duplicate name the same way as the bone copy, so the grip lands on the
    // later Hand and not on the first.
    Extensions::AttachMeshes(source, {Ref<Transform>(&grip)}, {"Hand"}, slots);
    EXPECT_EQ(grip.parent(), &second);
}

TEST(ExtensionsTest, HandHoldersTakeTheirOverrideOrZeroPoseAndTheHoldersScale) {
    engine::testing::TestWorld world;
    SkinRig rig(world.Create("Skin"));
    // An entry holds the bone name followed by local position, Euler angles and scale. The right
    // hand gets no entry, which makes it the default case.
    rig.controller->OverrideHandElementsData = {
        {"LeftHand", Vector3(0.1f, 0.2f, 0.3f), Vector3(0, 90, 0), Vector3(2, 3, 4)}};
    GameObject& weapon = world.Create("Weapon");
    // Moved off the origin so that a holder keeping its world pose after reparenting would show up
    // as a wrong local position.
    weapon.transform().SetPosition(Vector3(5, 5, 5));
    auto Holder = [&](const char* name) {
        Transform& t = world.Create(name, &weapon.transform()).transform();
        // A start pose that is neither zero nor the override, so the checks can tell a reset or an
        // override from a holder left untouched.
        t.SetLocalPosition(Vector3(1, 1, 1));
        t.SetLocalEulerAngles(Vector3(10, 20, 30));
        return &t;
    };
    Transform* left = Holder("Left");
    Transform* right = Holder("Right");
    Transform* lost = Holder("Lost");
    // The two lists run in parallel: the holder at an index goes to the bone named at that index.
    // Tentacle is a name the rig lacks.
    Extensions::AttachMeshes(*rig.controller->GetSkinnedMesh(), {Ref(left), Ref(right), Ref(lost)},
                             {"LeftHand", "RightHand", "Tentacle"}, *rig.controller);

    EXPECT_EQ(left->parent(), rig.leftHand);
    ExpectNear(left->localPosition(), Vector3(0.1f, 0.2f, 0.3f));
    ExpectSameRotation(left->localRotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(left->localScale(), Vector3(2, 3, 4));

    EXPECT_EQ(right->parent(), rig.rightHand);
    ExpectNear(right->localPosition(), Vector3::zero);
    ExpectSameRotation(right->localRotation(), Quaternion::identity);
    ExpectNear(right->localScale(), Vector3(0.45f, 0.45f, 0.45f));

    EXPECT_EQ(lost->parent(), &weapon.transform()) << "a holder whose bone is missing stays where it is";
    ExpectNear(lost->localPosition(), Vector3(1, 1, 1));
}

// The local scale is the wanted world scale divided by the parent's, axis by axis. For a parent of
// (2, 4, 0.5) and a wanted (1, 1, 1) that is 1/2, 1/4 and 1/0.5, so (0.5, 0.25, 2). A negative
// parent axis gives a negative local one.
TEST(ExtensionsTest, SetGlobalScaleDividesByTheParentsWorldScale) {
    struct Case {
        Vector3 parentScale;
        Vector3 wanted;
        Vector3 expectedLocal;
    };
    const Case cases[] = {
        {Vector3(1, 1, 1), Vector3(2, 3, 4), Vector3(2, 3, 4)},
        {Vector3(2, 4, 0.5f), Vector3(1, 1, 1), Vector3(0.5f, 0.25f, 2)},
        {Vector3(-2, 1, 1), Vector3(1, 1, 1), Vector3(-0.5f, 1, 1)},
        // No local scale gives a world scale under a flattened parent: left alone.
        {Vector3(0, 1, 1), Vector3(1, 1, 1), Vector3(7, 7, 7)},
        {Vector3(1, 1, 0), Vector3(1, 1, 1), Vector3(7, 7, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "parent " << c.parentScale.x << "," << c.parentScale.y << "," << c.parentScale.z);
        engine::testing::TestWorld world;
        GameObject& parent = world.Create("Parent");
        parent.transform().SetLocalScale(c.parentScale);
        Transform& child = world.Create("Child", &parent.transform()).transform();
        // A marker value that none of the divisions yields, so finding 7 afterwards proves that
        // the call wrote nothing.
        child.SetLocalScale(Vector3(7, 7, 7));
        Extensions::SetGlobalScale(child, c.wanted);
        ExpectNear(child.localScale(), c.expectedLocal);
    }
}

TEST(TransformMirrorTest, InverseSideTurnsEachListItsOwnWay) {
    engine::testing::TestWorld world;
    GameObject& item = world.Create("Item");
    auto& mirror = item.AddComponent<TransformMirror>();
    auto Part = [&](const char* name) {
        Transform& t = world.Create(name, &item.transform()).transform();
        t.SetLocalPosition(Vector3(0.3f, 0.5f, 0.7f));
        t.SetLocalEulerAngles(Vector3(10, 20, 30));
        t.SetLocalScale(Vector3(2, 2, 2));
        return &t;
    };
    Transform* moved = Part("Moved");
    Transform* scaled = Part("Scaled");
    Transform* turned = Part("Turned");
    Transform* angled = Part("Angled");
    Transform* flipped = Part("Flipped");
    // In none of the lists, so it shows that InverseSide leaves unlisted children of the item
    // alone.
    Transform* untouched = Part("Untouched");
    mirror._posTargetsT = {Ref(moved)};
    // Multiplied into the local position: (0.3, 0.5, 0.7) becomes (-0.3, 0.5, 1.4).
    mirror._posMult = Vector3(-1, 1, 2);
    mirror._scaleTargetsT = {Ref(scaled)};
    // Assigned as the new scale, not multiplied in: the part starts at (2, 2, 2) and must end at
    // (-1, 1, 1), where a product would give (-2, 2, 2).
    mirror._axisMult = Vector3(-1, 1, 1);
    mirror._rotateTargetsT = {Ref(turned)};
    // The half turn is multiplied on the right of the start rotation, so it goes about the part's
    // own z axis and not the parent's.
    mirror._rotateAxis = Vector3(0, 0, 1);
    mirror._rotateAngleTargetsT = {Ref(angled)};
    // Added to the Euler angles, so y goes from 20 to 65 while x and z stay.
    mirror._rotateAngle = Vector3(0, 45, 0);
    mirror._mirrorAnglesTargetsT = {Ref(flipped)};
    // Multiplied into the Euler angles, so (10, 20, 30) becomes (10, -20, -30).
    mirror._mirrorAnglesMult = Vector3(1, -1, -1);
    mirror.InverseSide();

    const Quaternion start = Quaternion::Euler(10, 20, 30);
    struct Row {
        const char* name;
        Transform* t;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    const Row rows[] = {
        {"position", moved, Vector3(-0.3f, 0.5f, 1.4f), start, Vector3(2, 2, 2)},
        {"scale", scaled, Vector3(0.3f, 0.5f, 0.7f), start, Vector3(-1, 1, 1)},
        {"turn about own axis", turned, Vector3(0.3f, 0.5f, 0.7f),
         start * Quaternion::AngleAxis(180, Vector3(0, 0, 1)), Vector3(2, 2, 2)},
        {"angle added", angled, Vector3(0.3f, 0.5f, 0.7f), Quaternion::Euler(10, 65, 30), Vector3(2, 2, 2)},
        {"angles mirrored", flipped, Vector3(0.3f, 0.5f, 0.7f), Quaternion::Euler(10, -20, -30),
         Vector3(2, 2, 2)},
        {"not listed", untouched, Vector3(0.3f, 0.5f, 0.7f), start, Vector3(2, 2, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectNear(row.t->localPosition(), row.position);
        ExpectSameRotation(row.t->localRotation(), row.rotation);
        ExpectNear(row.t->localScale(), row.scale);
    }
}

TEST(RenderTextureExtensionsTest, ClearFillsTheTextureWithTheColour) {
    engine::testing::TestWorld world;
    auto rt = RenderTexture::Create(4, 2);
    // Taken before the clear, since the version has to rise along with the pixels for a content
    // change to be noticeable.
    const uint64_t before = rt->contentVersion();
    RenderTextureExtensions::Clear(*rt, Color(1, 0, 0, 1));
    EXPECT_GT(rt->contentVersion(), before);
    for (const Color32& pixel : rt->pixels())
        EXPECT_EQ(pixel, Color32(255, 0, 0, 255));
}

} // namespace
} // namespace Korvane::testing
