/*
 * Checks two small parts that hang on the player rig. The ragdoll camera takes its direction at
 * the moment it is activated, from the main camera if there is one. The damage flash follows the
 * character's skin event, so its renderers and its default material come from the skin worn last.
 * Both tests wire their objects while inactive and then activate them, because activation starts
 * the behaviour under test.
 */
#include "character/player/CharacterController.h"
#include "character/player/DamageFlashFollowsSkin.h"
#include "character/player/PlayerDamage.h"
#include "character/camera/RagdollCameraAim.h"
#include "engine/render/Camera.h"
#include "health/Health.h"
#include "tests/character/SkinRig.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {

TEST(RagdollCameraAimTest, LooksDownAlongTheViewThePlayerHadWhenItCameOn) {
    struct Case {
        const char* what;
        bool mainCamera;
        float expectedYaw;
    };
    for (const Case& c :
         {Case{"the main camera's yaw", true, 120}, Case{"its own yaw without one", false, 30}}) {
        // A new world for each case, so the main camera of the first case cannot be found in the
        // second.
        TestWorld world;
        if (c.mainCamera) {
            GameObject& main = world.Create("Main Camera");
            main.SetTag(Camera::kMainCameraTag);
            main.AddComponent<Camera>();
            // The pitch of 5 must not carry over: only the yaw is taken, so (5, 120, 0) gives an
            // expected view of (35, 120, 0).
            main.transform().SetRotation(Quaternion::Euler(5, 120, 0));
        }
        GameObject& object = world.Create("RagdollCamera");
        object.SetActive(false);
        // This yaw of 30 must lose to the main camera's 120 in the first case and is the fallback
        // in the second.
        object.transform().SetRotation(Quaternion::Euler(0, 30, 0));
        object.AddComponent<RagdollCameraAim>();
        object.SetActive(true);
        EXPECT_LT(Quaternion::Angle(object.transform().rotation(), Quaternion::Euler(35, c.expectedYaw, 0)),
                  0.01f)
            << c.what;
    }
}

TEST(DamageFlashFollowsSkinTest, ASkinChangeMovesTheFlashToTheNewSkin) {
    TestWorld world;
    GameObject& characterObject = world.Create("Character");
    characterObject.SetActive(false); // only its skin event is used
    auto& character = characterObject.AddComponent<CharacterController>();

    GameObject& rig = world.Create("Rig");
    rig.SetActive(false);
    auto& health = rig.AddComponent<Health>();
    health.HP = 100;
    auto& flash = rig.AddComponent<PlayerDamage>();
    flash._health = Ref<Health>(&health);
    flash._damagedMaterial = Material::Create(ShaderKind::Lit, Color(1, 0, 0, 1));
    auto& follows = rig.AddComponent<DamageFlashFollowsSkin>();
    follows.damage = Ref<PlayerDamage>(&flash);
    follows.character = Ref<CharacterController>(&character);
    rig.SetActive(true);

    Korvane::testing::SkinRig first(world.Create("FirstSkin"));
    Korvane::testing::SkinRig second(world.Create("SecondSkin"));
    const MaterialPtr firstLook = Material::Create(ShaderKind::Lit, Color(0, 1, 0, 1));
    const MaterialPtr secondLook = Material::Create(ShaderKind::Lit, Color(0, 0, 1, 1));
    for (SkinnedMeshRenderer* renderer : first.base)
        renderer->SetSharedMaterial(firstLook);
    for (SkinnedMeshRenderer* renderer : second.base)
        renderer->SetSharedMaterial(secondLook);

    character.OnSkinChanged.Invoke(*first.holder);
    character.OnSkinChanged.Invoke(*second.holder);
    // The second skin replaces the first one's renderers. If they were appended, the list would
    // hold both skins and the first would flash too.
    ASSERT_EQ(flash._renderers.size(), second.base.size());
    // The test never sets a default material, so this value can only have been picked up from the
    // new skin.
    EXPECT_EQ(flash._defaultMaterial, secondLook);

    health.ApplyDamage(10);
    EXPECT_EQ(second.base[0]->sharedMaterial(), flash._damagedMaterial);
    EXPECT_EQ(first.base[0]->sharedMaterial(), firstLook) << "the skin taken off does not flash";
    world.Seconds(0.3f);
    EXPECT_EQ(second.base[0]->sharedMaterial(), secondLook) << "back to the new skin's own look";
}

} // namespace
