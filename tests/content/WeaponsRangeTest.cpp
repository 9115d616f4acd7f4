// The shooting range, played: the player walks nothing, it is set down facing each target,
// puts each weapon into its hands through the item records and fires with the Hit key.
#include "character/animation/WeaponAnimationSystem.h"
#include "character/inventory/InventoryController.h"
#include "content/Layers.h"
#include "content/Weapons.h"
#include "engine/physics/Collider.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/RagdollController.h"
#include "tests/content/RangeFixture.h"
#include "weapons/GrabHand.h"

using namespace engine;
using namespace Korvane;
using content::RangeLayout;
using content::testing::RangeFixture;

namespace {

class WeaponsRange : public RangeFixture {
protected:
    WeaponsRange() { afterFire = 0.3f; }

    Health* HealthOf(const char* name) {
        for (Health* h : All<Health>())
            if (h->gameObject().name() == name) return h;
        return nullptr;
    }
};

TEST_F(WeaponsRange, EachWeaponDoesItsWorkOnTheRange) {
    EXPECT_EQ(slot->Weapon->Data->ItemId, "grabHand") << "the first start";
    ASSERT_LT(viewOffset.z, 20) << "the view meets the ground ahead";

    // The rifle on the middle dummy: its bones take the hits until it dies and falls.
    Equip("rifle");
    const Vector3 dummy = RangeLayout::kDummies[0];
    RagdollController* ragdoll = DummyAt(dummy + Vector3(0, 0.1f, 0));
    ASSERT_NE(ragdoll, nullptr);
    Health& dummyHealth = *ragdoll->Health;
    Face(dummy, 6);
    Fire(3);
    EXPECT_LT(dummyHealth.HP, RangeLayout::kDummyHealth) << "bone damage reached the dummy";
    EXPECT_TRUE(dummyHealth.IsDead);
    EXPECT_TRUE(ragdoll->IsActive) << "knocked down";
    EXPECT_GT(Vector3::Distance(ragdoll->Hips()->position(), dummy), 0.3f) << "its bones were pushed";

    // The shotgun on a breakable crate: it splinters into loose pieces.
    Equip("shotgun");
    const Vector3 crate = RangeLayout::kBreakables[2];
    Face(crate, 0.6f);
    const size_t bodiesBefore = All<Rigidbody>().size();
    Fire(2.5f);
    g.Run(0.5f);
    bool crateLeft = false;
    for (Health* h : All<Health>())
        crateLeft |= h->gameObject().name() == "BreakableCrate" &&
                     Vector3::Distance(h->transform().position(), crate) < 0.1f;
    EXPECT_FALSE(crateLeft) << "broken";
    EXPECT_GT(All<Rigidbody>().size(), bodiesBefore) << "splinters";

    // The pistol and the unlocked twin pistols on the barrel beside it.
    const Vector3 barrel = RangeLayout::kBreakables[3];
    Face(barrel, 0.6f);
    Ref<Health> barrelHealth;
    for (Health* h : All<Health>())
        if (Vector3::Distance(h->transform().position(), barrel) < 0.1f) barrelHealth = Ref<Health>(h);
    ASSERT_TRUE(barrelHealth);
    Equip("pistol");
    Fire(0.1f);
    ASSERT_TRUE(barrelHealth);
    const int afterPistol = barrelHealth->HP;
    EXPECT_EQ(afterPistol, RangeLayout::kBreakableHealth - 25) << "one exact shot";
    EXPECT_FALSE(InventoryController::IsItemAvailableS("akimboPistols"));
    InventoryController::AddItemS("akimboPistols");
    Equip("akimboPistols");
    EXPECT_TRUE(slot->Weapon2);
    Fire(0.1f);
    ASSERT_TRUE(barrelHealth);
    EXPECT_LE(barrelHealth->HP, afterPistol - 15);

    // The time gun stops the world and starts it again.
    Equip("timeGun");
    Fire(0.2f);
    g.Run(0.5f);
    EXPECT_TRUE(GlobalFreezer::IsFreezed());
    Fire(0.2f);
    g.Run(0.5f);
    EXPECT_FALSE(GlobalFreezer::IsFreezed());

    // The grab hand takes a loose box and throws it.
    Equip("grabHand");
    const Vector3 prop = RangeLayout::kLooseProps[0];
    Face(prop, 0.1f);
    auto* hand = dynamic_cast<GrabHand*>(slot->Weapon.get());
    ASSERT_NE(hand, nullptr);
    g.input().Press("<Keyboard>/leftCtrl");
    ASSERT_TRUE(g.RunUntil([&] { return hand->isHolding(); }, 2)) << "picked up";
    g.input().Release("<Keyboard>/leftCtrl");
    Rigidbody* held = hand->_linkedRB.get();
    EXPECT_EQ(held->gameObject().layer(), content::kGrabbedLayer);
    g.Run(0.5f);
    Fire(0.1f);
    g.Run(0.2f);
    EXPECT_FALSE(hand->isHolding());
    EXPECT_GT(held->velocity().Magnitude(), 5) << "thrown";
    g.Run(1);
    EXPECT_NE(held->gameObject().layer(), content::kGrabbedLayer);
    EXPECT_EQ(Prefs::GetString("equipedWeapon"), "grabHand");
}

} // namespace
