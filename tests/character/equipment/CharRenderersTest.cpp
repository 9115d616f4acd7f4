/*
 * Exercises the renderer slots of a skin, the outfits that take them over and the components that
 * bind meshes at start. A slot has a base renderer, may have a replacement and an extra, and
 * records an on/off state that is applied to whatever it currently shows. An outfit is built
 * inactive, then either switched on, in which case it takes its slots once a frame has passed, or
 * handed straight to ReplaceCurrentSkin. Taking the slots also rebinds its meshes to the skin's
 * bones and moves its rigid parts there, so slots, bones and parents are checked together.
 */
#include "character/equipment/BodySkin.h"
#include "character/equipment/BonesCloneSimple.h"
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/MeshRendererAttach.h"
#include "tests/character/SkinRig.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace Korvane::testing {
namespace {

using E = CharRendererElements;

class CharRenderersTest : public ::testing::Test {
protected:
    // The order of these members matters: the rig is built inside the world, and slots refers to
    // the rig's controller, so each needs the one before it.
    engine::testing::TestWorld world;
    SkinRig rig{world.Create("Skin")};
    CharRenderersController& slots = *rig.controller;

    // Makes a new object under the rig's root for a renderer, with no bones set, as the slot tests
    // look at visibility and not at skinning.
    SkinnedMeshRenderer& Mesh(const char* name) {
        return world.Create(name, &rig.root->transform()).AddComponent<SkinnedMeshRenderer>();
    }
};

TEST_F(CharRenderersTest, ReplacementsAndExtrasFollowTheSlotsRecordedState) {
    // Hidden while the slot still has its base alone, so the state must come from the slot's
    // record and not from a renderer that was replaced.
    slots.SetRendererEnabled(E::ArmR, false);
    SkinnedMeshRenderer& arm = Mesh("NewArm");
    SkinnedMeshRenderer& extra = Mesh("Glove");
    slots.ReplaceElement(E::ArmR, &arm);
    slots.SetAdditionalRenderer(E::ArmR, &extra);
    // A slot hidden before its replacement arrived keeps it hidden.
    EXPECT_FALSE(arm.enabled());
    EXPECT_FALSE(extra.enabled());
    EXPECT_FALSE(rig.Base(E::ArmR)->enabled());

    slots.SetRendererEnabled(E::ArmR, true);
    EXPECT_TRUE(arm.enabled());
    EXPECT_TRUE(extra.enabled());
    EXPECT_FALSE(rig.Base(E::ArmR)->enabled()) << "a replaced slot shows its replacement, not its base";

    // A visible slot's replacement starts shown and the base goes.
    SkinnedMeshRenderer& body = Mesh("NewBody");
    // Switched off by hand first, so the check below proves that the replacement was actively
    // shown and not merely left on.
    body.SetEnabled(false);
    slots.ReplaceElement(E::Body, &body);
    EXPECT_TRUE(body.enabled());
    EXPECT_FALSE(rig.Base(E::Body)->enabled());
}

TEST_F(CharRenderersTest, AnOccupiedSlotKeepsItsReplacementUntilReset) {
    SkinnedMeshRenderer& first = Mesh("First");
    SkinnedMeshRenderer& second = Mesh("Second");
    slots.ReplaceElement(E::Body, &first);
    // The slot is already taken, so this call changes nothing. A caller who wants the second mesh
    // has to reset the slot first.
    slots.ReplaceElement(E::Body, &second);
    EXPECT_EQ(slots.ReplaceRenderer(E::Body), &first);

    // Hides the first replacement through the slot. The reset then has a recorded false to hand to
    // the base, which an unconditional switch-on would get wrong.
    slots.SetRendererEnabled(E::Body, false);
    slots.ResetBaseElement(E::Body);
    EXPECT_EQ(slots.ReplaceRenderer(E::Body), nullptr);
    EXPECT_FALSE(rig.Base(E::Body)->enabled()) << "the base takes the slot's recorded state";
    EXPECT_FALSE(first.enabled()) << "the old replacement itself is left as it was";

    // After the reset the slot no longer drives the old replacement, so showing the slot reaches
    // the base and leaves the first mesh off.
    slots.SetRendererEnabled(E::Body, true);
    EXPECT_TRUE(rig.Base(E::Body)->enabled());
    EXPECT_FALSE(first.enabled());
}

TEST_F(CharRenderersTest, RemovingAnExtraDestroysItsObjectOnlyWhenAsked) {
    SkinnedMeshRenderer& kept = Mesh("Kept");
    slots.SetAdditionalRenderer(E::LegL, &kept);
    slots.RemoveAdditionalRenderer(E::LegL, false);
    EXPECT_EQ(slots.AdditionalRenderer(E::LegL), nullptr);
    EXPECT_FALSE(kept.gameObject().IsDestroyed());

    SkinnedMeshRenderer& dropped = Mesh("Dropped");
    // Taken before the removal, because the plain reference to the renderer cannot be used once
    // its object is destroyed, while a Ref then tests false.
    Ref<GameObject> object(&dropped.gameObject());
    slots.SetAdditionalRenderer(E::LegL, &dropped);
    slots.RemoveAdditionalRenderer(E::LegL, true);
    EXPECT_EQ(slots.AdditionalRenderer(E::LegL), nullptr);
    EXPECT_FALSE(object);
}

TEST_F(CharRenderersTest, SetAllAndTheBoneSourceAndOverrides) {
    slots.SetAllRenderersEnabled(false);
    for (int i = 0; i < CharRenderersController::kCount; ++i) {
        EXPECT_FALSE(slots.IsRendererActive(static_cast<E>(i)));
        EXPECT_FALSE(rig.base[i]->enabled());
    }
    // The mesh that supplies the bones is the left arm's base, and hiding it does not change that.
    EXPECT_EQ(slots.GetSkinnedMesh(), rig.Base(E::ArmL));
    slots.OverrideHandElementsData = {{"Thumb", Vector3(1, 0, 0), Vector3::zero},
                                      {"Thumb", Vector3(2, 0, 0), Vector3::zero}};
    ASSERT_NE(slots.GetOverrideData("Thumb"), nullptr);
    EXPECT_EQ(slots.GetOverrideData("Thumb")->Position, Vector3(1, 0, 0)) << "the first entry of a name wins";
    EXPECT_EQ(slots.GetOverrideData("Index"), nullptr);
}

// An outfit made on its own copy of the skeleton: a body and an extra glove, a rigid
// badge on the spine and a charm on a bone the skin lacks.
struct Outfit {
    BodySkin* skin = nullptr;
    SkinnedMeshRenderer* body = nullptr;
    SkinnedMeshRenderer* glove = nullptr;
    Ref<Transform> badge;
    Ref<Transform> charm;
};

// Builds the outfit on an inactive object, so the skin component does not come to life before its
// lists are filled. The caller decides how the outfit gets shown.
Outfit MakeOutfit(GameObject& parent, const char* name, bool fastCopy) {
    Outfit outfit;
    GameObject& object = GameObject::Create(name, &parent.transform());
    object.SetActive(false);
    outfit.skin = &object.AddComponent<BodySkin>();
    outfit.skin->_fastCopy = fastCopy;
    // The bone order differs from the rig's, and the rig has no Tail, so a copy by name has to
    // reorder the bones and leave a gap.
    outfit.body = &ForeignMesh("OutfitBody", &object.transform(), {"Spine", "Hips", "Tail"});
    outfit.glove = &ForeignMesh("OutfitGlove", &object.transform(), {"LeftHand"});
    outfit.skin->_replaceRenderers = {{E::Body, Ref<SkinnedMeshRenderer>(outfit.body)}};
    outfit.skin->_additionalRenderers = {{E::ArmL, Ref<SkinnedMeshRenderer>(outfit.glove)}};
    // A rigid part is matched by the name of its parent, so these stand-alone objects called Spine
    // and Tail say where the badge and the charm belong.
    Transform& spine = GameObject::Create("Spine", &object.transform()).transform();
    Transform& badge = GameObject::Create("Badge", &spine).transform();
    // A non-zero offset, so that losing the local pose while moving to the skin's spine would be
    // noticed.
    badge.SetLocalPosition(Vector3(0, 0, 0.1f));
    Transform& tail = GameObject::Create("Tail", &object.transform()).transform();
    Transform& charm = GameObject::Create("Charm", &tail).transform();
    outfit.badge = Ref<Transform>(&badge);
    outfit.charm = Ref<Transform>(&charm);
    outfit.skin->_notSkinnedElements = {outfit.badge, outfit.charm};
    return outfit;
}

TEST_F(CharRenderersTest, AnEnabledOutfitTakesItsSlotsOnTheNextFrame) {
    // Both ways of copying run in a world and skin of their own, so the second pass does not meet
    // slots taken by the first.
    for (bool fastCopy : {true, false}) {
        SCOPED_TRACE(fastCopy ? "fast copy" : "copy by name");
        engine::testing::TestWorld fresh;
        SkinRig skin(fresh.Create("Skin"));
        Outfit outfit = MakeOutfit(*skin.root, "Outfit", fastCopy);
        outfit.skin->gameObject().SetActive(true);
        EXPECT_EQ(skin.controller->ReplaceRenderer(E::Body), nullptr) << "nothing before the frame passes";

        fresh.Frames(1);
        EXPECT_EQ(skin.controller->currentSkin(), outfit.skin);
        EXPECT_EQ(skin.controller->ReplaceRenderer(E::Body), outfit.body);
        EXPECT_EQ(skin.controller->AdditionalRenderer(E::ArmL), outfit.glove);
        EXPECT_FALSE(skin.Base(E::Body)->enabled());
        const auto& bones = outfit.body->bones();
        if (fastCopy) {
            // The fast copy takes the whole bone list of the left arm's base, whatever names the
            // outfit's mesh was made with, and its root bone as well.
            EXPECT_EQ(bones, skin.Base(E::ArmL)->bones());
            EXPECT_EQ(outfit.body->rootBone(), skin.hips);
        } else {
            // Copying by name keeps the mesh's own length and order: Spine, Hips, then null for
            // Tail.
            ASSERT_EQ(bones.size(), 3u);
            EXPECT_EQ(bones[0].get(), skin.spine);
            EXPECT_EQ(bones[1].get(), skin.hips);
            EXPECT_EQ(bones[2].get(), nullptr) << "a bone the skin lacks leaves a hole";
        }
        ASSERT_TRUE(outfit.badge);
        EXPECT_EQ(outfit.badge->parent(), skin.spine);
        EXPECT_EQ(outfit.badge->localPosition(), Vector3(0, 0, 0.1f)) << "the local pose is kept";
        ASSERT_TRUE(outfit.charm);
        EXPECT_FALSE(outfit.charm->gameObject().activeSelf())
            << "a rigid part without its bone is switched off";
    }
}

TEST_F(CharRenderersTest, ShowingAnotherOutfitHidesTheFirstAndShowingItAgainSkipsWhatIsGone) {
    Outfit a = MakeOutfit(*rig.root, "A", true);
    Outfit b = MakeOutfit(*rig.root, "B", true);
    // The outfits' objects are still inactive here; the direct call does the hand-over at once,
    // without waiting for a frame.
    slots.ReplaceCurrentSkin(a.skin);
    slots.ReplaceCurrentSkin(b.skin);
    EXPECT_EQ(slots.ReplaceRenderer(E::Body), b.body);
    EXPECT_EQ(slots.AdditionalRenderer(E::ArmL), b.glove);
    EXPECT_FALSE(a.body->enabled());
    EXPECT_FALSE(a.glove->enabled());
    EXPECT_FALSE(a.badge) << "the hidden outfit's rigid parts are destroyed";
    EXPECT_FALSE(a.charm);
    // Lets the destruction of the first outfit's rigid parts run its course before that outfit is
    // shown again.
    world.Frames(1);

    // The outfit's list of rigid parts still holds refs to the destroyed badge and charm, so a
    // second showing has to step over them and still take the slots.
    slots.ReplaceCurrentSkin(a.skin);
    EXPECT_EQ(slots.currentSkin(), a.skin);
    EXPECT_EQ(slots.ReplaceRenderer(E::Body), a.body);
    EXPECT_TRUE(a.body->enabled());
    EXPECT_FALSE(b.body->enabled());
    EXPECT_TRUE(rig.Base(E::ArmL)->enabled()) << "an extra never replaces the base";

    // Hiding only hands the slots back; disabling the outfit object leaves them alone.
    a.skin->gameObject().SetActive(false);
    EXPECT_EQ(slots.ReplaceRenderer(E::Body), a.body);
}

TEST_F(CharRenderersTest, StartBindersTakeTheSourcesBones) {
    SkinnedMeshRenderer& source = *rig.Base(E::ArmL);
    GameObject& object = world.Create("Binder", &rig.root->transform());
    // Kept inactive until both binders have their sources and targets, since they do their work at
    // start and would otherwise find empty fields.
    object.SetActive(false);
    SkinnedMeshRenderer& cloned = ForeignMesh("Cloned", &object.transform(), {"X"});
    SkinnedMeshRenderer& extra = ForeignMesh("Extra", &object.transform(), {"Y"});
    // Named like the skin's bone: the ring hangs under it and must move to the real right hand.
    Transform& handBone = world.Create("RightHand", &object.transform()).transform();
    Transform& ring = world.Create("Ring", &handBone).transform();
    auto& clone = object.AddComponent<BonesCloneSimple>();
    clone._sourceRenderer = Ref<SkinnedMeshRenderer>(&source);
    clone._replaceRenderers = {Ref<SkinnedMeshRenderer>(&cloned)};
    clone._additionalRenderers = {Ref<SkinnedMeshRenderer>(&extra)};
    clone._notSkinnedElements = {Ref<Transform>(&ring)};

    SkinnedMeshRenderer& attached = ForeignMesh("Attached", &object.transform(), {"RightHand", "Spine"});
    auto& attach = object.AddComponent<MeshRendererAttach>();
    attach._sourceRenderer = Ref<SkinnedMeshRenderer>(&source);
    attach._replaceRenderer = Ref<SkinnedMeshRenderer>(&attached);

    object.SetActive(true);
    world.Frames(1);
    // Cloning replaces the bone list outright: the mesh made with the single bone X ends up with
    // as many bones as the source.
    EXPECT_EQ(cloned.bones(), source.bones());
    EXPECT_EQ(extra.bones(), source.bones());
    EXPECT_EQ(extra.rootBone(), rig.hips);
    EXPECT_EQ(ring.parent(), rig.rightHand);
    // Attaching binds by name instead, so the list keeps its two entries in their own order.
    ASSERT_EQ(attached.bones().size(), 2u);
    EXPECT_EQ(attached.bones()[0].get(), rig.rightHand);
    EXPECT_EQ(attached.bones()[1].get(), rig.spine);
    // The root bone is taken over here too, although Extensions::CopyBonesFrom by itself leaves it
    // alone.
    EXPECT_EQ(attached.rootBone(), rig.hips);
}

} // namespace
} // namespace Korvane::testing
