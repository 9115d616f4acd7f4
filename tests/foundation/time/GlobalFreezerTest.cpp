/*
 * Runs one freeze and unfreeze cycle over bodies that differ in layer, in kinematic flag and in
 * being the player's, then checks which ones turned kinematic and what each got back. The freezer
 * is driven through static calls, so the player's body and the event handlers must be registered
 * before the call they affect or observe.
 */
#include "foundation/time/GlobalFreezer.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {
Rigidbody& Body(TestWorld& world, const char* name, int layer, bool kinematic) {
    GameObject& object = world.Create(name);
    object.SetLayer(layer);
    auto& body = object.AddComponent<Rigidbody>();
    body.SetKinematic(kinematic);
    return body;
}
} // namespace

TEST(GlobalFreezerTest, FreezeRecordsAndRestoresKinematicFlags) {
    TestWorld world;
    Rigidbody& crate = Body(world, "crate", 0, false);
    Rigidbody& door = Body(world, "door", 0, true);
    Rigidbody& bot = Body(world, "bot", GlobalFreezer::kCharacterLayer, false);
    Rigidbody& titan = Body(world, "titan", 0, false); // the player's body on another layer
    GlobalFreezer::SetPlayerBody(&titan);
    Rigidbody& doomed = Body(world, "doomed", 0, false);

    // Starts as true so that a handler that never runs fails the check as well.
    bool frozenInsideEvent = true;
    GlobalFreezer::OnFreeze->Add([&] { frozenInsideEvent = GlobalFreezer::IsFreezed(); });
    GlobalFreezer::FreezeShortcutS();
    EXPECT_FALSE(frozenInsideEvent) << "OnFreeze comes before IsFreezed is set";
    EXPECT_TRUE(GlobalFreezer::IsFreezed());
    EXPECT_TRUE(crate.isKinematic());
    EXPECT_TRUE(door.isKinematic());
    EXPECT_FALSE(bot.isKinematic()) << "the character layer is never frozen";
    EXPECT_FALSE(titan.isKinematic()) << "the player's body stays dynamic";

    // Recording a second time here would note crate as kinematic and leave it so after the
    // unfreeze.
    GlobalFreezer::FreezeShortcutS(); // already frozen: nothing changes
    // Gone while frozen: the unfreeze must cope with the missing body and still restore the
    // others.
    Object::Destroy(doomed.gameObject());
    world.Frames(1);
    int unfrozen = 0;
    GlobalFreezer::OnUnfreeze->Add([&] { ++unfrozen; });
    // One unfreeze ends the freeze although it was requested twice; the calls do not nest.
    GlobalFreezer::UnfreezeS();
    EXPECT_FALSE(GlobalFreezer::IsFreezed());
    EXPECT_FALSE(crate.isKinematic());
    EXPECT_TRUE(door.isKinematic()) << "it was kinematic before the freeze";
    EXPECT_FALSE(titan.isKinematic());
    EXPECT_EQ(unfrozen, 1);
}
