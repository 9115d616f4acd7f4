/*
 * Follows one player object through a survived hit, a death and a reset, reading after each which
 * of two materials its renderer shows. Damage goes in through the health, the flash component
 * answers by swapping the shared material, and the test world's clock runs until the swap back is
 * due.
 */
#include "character/player/PlayerDamage.h"
#include "engine/render/MeshRenderer.h"
#include "health/Health.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;
using Korvane::Health;

TEST(PlayerDamageTest, ASurvivedHitFlashesForAFifthOfASecondAndADeadBodyDoesNot) {
    TestWorld world;
    GameObject& player = world.Create("Player");
    // Kept inactive while the fields are filled, so the flash first becomes active with its health
    // and renderers already set.
    player.SetActive(false);
    auto& health = player.AddComponent<Health>();
    health.HP = 100;
    auto& renderer = player.AddComponent<MeshRenderer>();
    auto& flash = player.AddComponent<PlayerDamage>();
    flash._health = Ref<Health>(&health);
    flash._renderers = {Ref<Renderer>(&renderer)};
    flash._damagedMaterial = Material::Create();
    flash._defaultMaterial = Material::Create();
    player.SetActive(true);
    renderer.SetMaterial(flash._defaultMaterial);

    health.ApplyDamage(10);
    EXPECT_EQ(renderer.sharedMaterial(), flash._damagedMaterial);
    world.Seconds(0.15f);
    EXPECT_EQ(renderer.sharedMaterial(), flash._damagedMaterial);
    world.Seconds(0.1f);
    EXPECT_EQ(renderer.sharedMaterial(), flash._defaultMaterial);

    health.Kill();
    health.ApplyDamage(10); // a dead body takes no flash, even if something still hits it
    // Asked for directly as well, so the swap itself has to refuse a dead body.
    flash.SwapMaterials();
    EXPECT_EQ(renderer.sharedMaterial(), flash._defaultMaterial);

    health.ResetHP();
    health.ApplyDamage(10);
    EXPECT_EQ(renderer.sharedMaterial(), flash._damagedMaterial) << "flashes again after the reset";
}
