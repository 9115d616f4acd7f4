// The tool gun, played on the range: the player takes it from the item records, links a
// loose prop under the view with Hit, pushes it away with Scroll and lets it drop.
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "content/Weapons.h"
#include "engine/physics/Rigidbody.h"
#include "tests/content/GameSession.h"
#include "weapons/CharacterWeaponController.h"
#include "weapons/ToolGun.h"
#include "world/building/AimTarget.h"

using namespace engine;
using namespace Korvane;
using content::RangeLayout;
using content::testing::GameSession;

namespace {

TEST(ToolGunPlayed, ThePlayerLinksAPropMovesItWithScrollAndDropsIt) {
    GameSession g;
    g.Boot();
    CharacterWeaponController* slot = CharacterWeaponController::OfPlayer();
    ASSERT_NE(slot, nullptr);
    auto stand = [&](const Vector3& at) {
        g.body().SetPosition(at);
        g.body().SetVelocity(Vector3::zero);
        g.Run(1.5f);
    };
    stand(RangeLayout::kFiringPoint);
    Vector3 viewOffset = BuildingSystem::AimTarget::T()->position() - g.position();
    viewOffset.y = 0;

    auto* record = dynamic_cast<WeaponData*>(InventoryController::GetItemDataS("toolGun"));
    ASSERT_NE(record, nullptr) << "the tool gun is in the item records";
    record->Select();
    g.Run(0.3f);
    auto* gun = dynamic_cast<ToolGun*>(slot->Weapon.get());
    ASSERT_NE(gun, nullptr);

    // The view's ground point on the first loose box of the range.
    const Vector3 prop = RangeLayout::kLooseProps[0];
    Vector3 at = prop - viewOffset;
    at.y = RangeLayout::kFiringPoint.y;
    stand(at);
    g.input().Press("<Keyboard>/leftCtrl");
    ASSERT_TRUE(g.RunUntil([&] { return gun->isLinked(); }, 2)) << "a body under the view is linked";
    Rigidbody* body = gun->_linkedRB.get();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    g.Run(0.5f);
    const float range = gun->_linkedRange;
    g.input().Set("<Gamepad>/rightStick/y", 1);
    g.Run(0.5f);
    g.input().Set("<Gamepad>/rightStick/y", 0);
    EXPECT_GT(gun->_linkedRange, range) << "Scroll pushes the body away";
    g.Run(0.5f);
    g.input().Release("<Keyboard>/leftCtrl");
    g.Run(0.1f);
    EXPECT_FALSE(gun->isLinked());
    EXPECT_FALSE(body->isKinematic()) << "dropped";
    EXPECT_TRUE(body->useGravity());
}

} // namespace
