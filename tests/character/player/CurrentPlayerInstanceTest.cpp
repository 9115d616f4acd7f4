/*
 * Checks that the mark for the current player moves to the newest holder and that both the marker
 * class and GlobalFreezer then report that holder's body.
 */
#include "character/player/CurrentPlayerInstance.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/time/GlobalFreezer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {
// Makes a bare object with a rigidbody on the given layer, ready to be marked.
Rigidbody& Body(TestWorld& world, const char* name, int layer) {
    GameObject& object = world.Create(name);
    object.SetLayer(layer);
    return object.AddComponent<Rigidbody>();
}
} // namespace

TEST(CurrentPlayerInstanceTest, TheMarkerMovesAndOnlyOneBodyCarriesIt) {
    TestWorld world;
    Rigidbody& character = Body(world, "character", GlobalFreezer::kCharacterLayer);
    auto& first = character.gameObject().AddComponent<CurrentPlayerInstance>();
    EXPECT_EQ(CurrentPlayerInstance::Instance(), &first);
    EXPECT_EQ(CurrentPlayerInstance::ControllerRigidbody(), &character);
    EXPECT_EQ(GlobalFreezer::PlayerBody(), &character) << "the freeze leaves the marked body dynamic";
    // Layer 0 differs from the character layer, so the marker alone decides who the player is.
    Rigidbody& titan = Body(world, "titan", 0);
    titan.gameObject().AddComponent<CurrentPlayerInstance>();
    // The old marker is looked up only after a frame, when its removal has taken effect.
    world.Frames(1);
    EXPECT_EQ(character.gameObject().GetComponent<CurrentPlayerInstance>(), nullptr);
    EXPECT_EQ(CurrentPlayerInstance::ControllerRigidbody(), &titan);
    EXPECT_EQ(GlobalFreezer::PlayerBody(), &titan);
    EXPECT_TRUE(IsAlive(&character.gameObject())) << "only the marker goes, not the body";
}
