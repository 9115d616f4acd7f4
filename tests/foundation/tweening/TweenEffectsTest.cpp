/*
 * Drives visual components through simulated time and checks what they leave on renderers,
 * transforms, particle systems and bones. A test builds its objects, sets the fields, triggers the
 * effect, and usually steps the clock to just before or just after the moment something should
 * change. The material tests also check that fades work on copies and leave the shared materials
 * untouched. Several components read a starting state, such as a material, a rotation or an
 * emission rate, and the tests pin down when that reading happens.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "foundation/render/RayMarker.h"
#include "foundation/render/ReassignBoneWeightsToNewMesh.h"
#include "foundation/render/UVScaler.h"
#include "foundation/tweening/MaterialColorTweener.h"
#include "foundation/tweening/TweenParticlesEmission.h"
#include "foundation/tweening/TweenRotator.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MaterialColorTweenerTest, UnprocessRestoresTheRememberedMaterialAfterTheBackwardTime) {
    testing::TestWorld world;
    auto& a = *CreatePrimitive(PrimitiveType::Cube, "A").GetComponent<MeshRenderer>();
    auto& b = *CreatePrimitive(PrimitiveType::Cube, "B").GetComponent<MeshRenderer>();
    MaterialPtr original = Material::Create(ShaderKind::Lit, Color(0, 1, 0, 1));
    a.SetSharedMaterial(original);
    // Both renderers share one material, so a fade that wrote into it would change its green,
    // which the last line checks.
    b.SetSharedMaterial(original);
    MaterialPtr glow = Material::Create(ShaderKind::Lit, Color(0, 0, 0, 1));
    auto& tweener = world.Create("Tweener").AddComponent<MaterialColorTweener>();
    tweener._renderers = {&a, &b};
    tweener._targetMaterial = glow;
    tweener._forwardTime = 0.5f;
    tweener._backwardTime = 0.5f;

    // The original is remembered and the effect material put on within the call itself, before any
    // time passes.
    tweener.Process();
    EXPECT_EQ(tweener.defaultMaterial(), original);
    EXPECT_TRUE(tweener.isMaterialSwitched());
    world.Seconds(0.6f);
    // No target colour is set in this test, so the fade from black ends at the component's
    // default, white.
    EXPECT_EQ(a.sharedMaterial()->GetColor("_BaseColor"), Color(1, 1, 1, 1));
    EXPECT_EQ(glow->GetColor("_BaseColor"), Color(0, 0, 0, 1)) << "the shared effect material is left alone";

    tweener.Unprocess();
    // At 0.4 s of a 0.5 s backward fade the effect material must still be on; putting the original
    // back at once would cut the fade short. The next 0.2 s pass the end.
    world.Seconds(0.4f);
    EXPECT_NE(a.sharedMaterial(), original);
    world.Seconds(0.2f);
    EXPECT_EQ(a.sharedMaterial(), original);
    EXPECT_EQ(b.sharedMaterial(), original);
    EXPECT_EQ(original->GetColor("_BaseColor"), Color(0, 1, 0, 1));
}

TEST(MaterialColorTweenerTest, PropertyTweenersFadeFloats) {
    testing::TestWorld world;
    auto& renderer = *CreatePrimitive(PrimitiveType::Cube).GetComponent<MeshRenderer>();
    MaterialPtr original = Material::Create(ShaderKind::Dissolve);
    // Two slots, so that the check below catches a fade that touches only the first material.
    renderer.SetSharedMaterials({original, Material::Create(ShaderKind::Dissolve)});
    auto& dissolve = renderer.gameObject().AddComponent<TweenRenderersMaterialProperty>();
    dissolve._renderers = {&renderer};
    dissolve.Play();
    world.Seconds(1.1f);
    for (const MaterialPtr& material : renderer.sharedMaterials())
        EXPECT_FLOAT_EQ(material->GetFloat("_Dissolve"), 1);
    EXPECT_FLOAT_EQ(original->GetFloat("_Dissolve"), 0) << "own copies are faded";

    auto& property = renderer.gameObject().AddComponent<MaterialPropertyTweener>();
    // The fade above left its own copies on the renderer. The original goes back first so that
    // Process remembers it and Unprocess can return exactly this object.
    renderer.SetSharedMaterial(original);
    property._renderers = {&renderer};
    property._targetMaterial = Material::Create(ShaderKind::Dissolve);
    property._propertyName = "_EdgeWidth";
    property._targetValue = 0.5f;
    property.Process();
    world.Seconds(1.1f);
    EXPECT_FLOAT_EQ(renderer.sharedMaterial()->GetFloat("_EdgeWidth"), 0.5f);
    property.Unprocess();
    world.Seconds(1.1f);
    EXPECT_EQ(renderer.sharedMaterial(), original);
}

TEST(TweenRotatorTest, AddsTheAnglesAboutItsOwnAxesAfterTheDelay) {
    testing::TestWorld world;
    GameObject& object = world.Create("Door");
    object.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    auto& rotator = object.AddComponent<TweenRotator>();
    rotator._angle = Vector3(90, 0, 0);
    rotator._duration = 0.5f;
    rotator._delay = 0.25f;
    rotator.Play();
    // The start rotation must be read when the delay ends, not in Play(): a start taken in Play()
    // would bring the door back to a turn based on 90 degrees instead of 180.
    object.transform().SetLocalRotation(Quaternion::Euler(0, 180, 0)); // before the delay ends
    world.Seconds(0.2f);
    EXPECT_NEAR(Quaternion::Angle(object.transform().localRotation(), Quaternion::Euler(0, 180, 0)), 0,
                1e-3f);
    // 0.9 s in all, past the 0.25 s delay plus the 0.5 s turn.
    world.Seconds(0.7f);
    // The added angles stand on the right of the product, which turns about the object's own axes;
    // the reverse order would turn about its parent's.
    Quaternion expected = Quaternion::Euler(0, 180, 0) * Quaternion::Euler(90, 0, 0);
    EXPECT_NEAR(Quaternion::Angle(object.transform().localRotation(), expected), 0, 0.05f);
}

TEST(TweenRotatorTest, DestroyingTheRotatorMidTweenEndsItsTween) {
    testing::TestWorld world;
    GameObject& door = world.Create("Door");
    GameObject& lever = world.Create("Lever");
    auto& rotator = lever.AddComponent<TweenRotator>();
    // The rotator turns another object's transform, so destroying the lever removes the rotator
    // while the thing it turns lives on.
    rotator._t = Ref<Transform>(&door.transform());
    rotator._angle = Vector3(0, 90, 0);
    rotator._duration = 1;
    rotator.Play();
    world.Seconds(0.3f);
    const Quaternion halfway = door.transform().localRotation();
    // Proves that the tween is under way, otherwise the later check would pass for a door that
    // never moved.
    EXPECT_GT(Quaternion::Angle(halfway, Quaternion::identity), 1.0f);
    // 1.3 s after Play() a tween that went on would have finished its 90 degrees, far outside the
    // tolerance below.
    Object::Destroy(&lever);
    world.Seconds(1.0f); // the sanitizers catch a read of the freed rotator here
    EXPECT_NEAR(Quaternion::Angle(door.transform().localRotation(), halfway), 0, 0.5f)
        << "the door stops where it was when the rotator went";
}

TEST(TweenParticlesEmissionTest, ResetNeedsTheRateReadOnWake) {
    testing::TestWorld world;
    GameObject& object = world.Create("Smoke");
    auto& particles = object.AddComponent<ParticleSystem>();
    particles.emission.rateOverTime = 12;

    GameObject& inactive = world.Create("Holder");
    // Keeps the component from waking when it is added, so SetEmission and ResetEmission run
    // before it has read a rate.
    inactive.SetActive(false);
    auto& early = inactive.AddComponent<TweenParticlesEmission>();
    early._particleSystem = &particles;
    early.SetEmission(3);
    early.ResetEmission(); // has not woken: nothing to go back to
    EXPECT_FLOAT_EQ(particles.emission.rateOverTime, 3);

    // Waking remembers whatever rate is current, so the 3 left by SetEmission has to be replaced
    // first or it would become the default.
    particles.emission.rateOverTime = 12;
    inactive.SetActive(true); // wakes now and reads 12
    EXPECT_FLOAT_EQ(early.defaultRate(), 12);
    early.SetEmission(40);
    EXPECT_FLOAT_EQ(particles.emission.rateOverTime, 40);
    early.ResetEmission();
    EXPECT_FLOAT_EQ(particles.emission.rateOverTime, 12);
}

TEST(RayMarkerTest, StartsShownWithItsTilingAndHides) {
    testing::TestWorld world;
    for (bool shown : {true, false}) {
        GameObject& object = world.Create("Marker");
        object.transform().SetPosition(Vector3(1, 2, 3));
        auto& line = object.AddComponent<LineRenderer>();
        // Hidden at first, so in the shown case it must be the marker that turns the line on.
        line.SetEnabled(false);
        auto& marker = object.AddComponent<RayMarker>();
        marker._ray = &line;
        marker._offset = Vector3(0, 0, 10);
        // The first two components tile _MainTex and the last two tile _Noise.
        marker.Length = Vector4(2, 3, 4, 5);
        marker._defaultState = shown;
        world.Frames(1);
        EXPECT_EQ(line.enabled(), shown);
        EXPECT_EQ(line.sharedMaterial()->GetTextureScale("_MainTex"), Vector2(2, 3));
        EXPECT_EQ(line.sharedMaterial()->GetTextureScale("_Noise"), Vector2(4, 5));
        marker.Enable();
        EXPECT_TRUE(line.enabled());
        // Point 0 is the marker's position plus the offset, (1, 2, 3) + (0, 0, 10), and point 1 is
        // the position itself.
        EXPECT_EQ(line.GetPosition(0), Vector3(1, 2, 13));
        EXPECT_EQ(line.GetPosition(1), Vector3(1, 2, 3));
        marker.Disable();
        EXPECT_FALSE(line.enabled());
    }
}

TEST(ReassignBoneWeightsToNewMeshTest, RebindsByNameAndReportsWhatIsMissing) {
    testing::TestWorld world;
    GameObject& body = world.Create("Body");
    Transform& oldHips = world.Create("Hips", &body.transform()).transform();
    Transform& oldSpine = world.Create("Spine", &oldHips).transform();
    Transform& oldTail = world.Create("Tail", &oldHips).transform();
    auto& skinned = body.AddComponent<SkinnedMeshRenderer>();
    skinned.SetBones(std::vector<Transform*>{&oldHips, &oldSpine, &oldTail});
    auto& tool = body.AddComponent<ReassignBoneWeightsToNewMesh>();

    // The flag acts as a one-shot button: a tick consumes it even when the attempt fails, so each
    // attempt below sets it again.
    tool._reassign = true;
    world.Frames(1);
    EXPECT_TRUE(world.log().Contains("No new armature assigned"));
    EXPECT_FALSE(tool._reassign) << "it runs once per tick";

    Transform& armature = world.Create("Armature").transform();
    tool._newArmature = &armature;
    // The armature has no children yet, so the search for the root bone comes up empty.
    tool._rootBoneName = "Pelvis";
    tool._reassign = true;
    world.Frames(1);
    EXPECT_TRUE(world.log().Contains("Root bone not found"));

    Transform& hips = world.Create("Hips", &armature).transform();
    // Depth first, the search goes through Hips and finds this Spine before it gets to the
    // armature's second child.
    Transform& spine = world.Create("Spine", &hips).transform();
    world.Create("Spine", &armature); // a later namesake, depth first loses
    tool._rootBoneName = "Hips";
    tool._reassign = true;
    world.Frames(1);
    EXPECT_TRUE(world.log().Contains("Bones reassigned successfully."));
    EXPECT_EQ(skinned.rootBone(), &hips);
    // The count and order of the bones must hold, because a skinned mesh's weights refer to bones
    // by index. A bone without a match therefore keeps its slot instead of being removed.
    ASSERT_EQ(skinned.bones().size(), 3u);
    EXPECT_EQ(skinned.bones()[0].get(), &hips);
    EXPECT_EQ(skinned.bones()[1].get(), &spine);
    EXPECT_EQ(skinned.bones()[2].get(), &oldTail) << "no namesake: the bone stays";
}

} // namespace
} // namespace engine
