#pragma once

// The shooting range, played: the player walks nothing, it is set down facing each target,
// takes each weapon through its item record and fires with the Hit key.
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "content/Weapons.h"
#include "health/RagdollController.h"
#include "tests/content/GameSession.h"
#include "weapons/CharacterWeaponController.h"
#include "world/building/AimTarget.h"

#include <vector>

namespace content::testing {

class RangeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g.Boot();
        slot = Korvane::CharacterWeaponController::OfPlayer();
        ASSERT_NE(slot, nullptr);
        // Where the view meets the ground, relative to the body, looking north.
        Stand(RangeLayout::kFiringPoint);
        viewOffset = BuildingSystem::AimTarget::T()->position() - g.position();
        viewOffset.y = 0;
    }

    // Sets the player down and waits for the camera to settle.
    void Stand(const Vector3& at) {
        g.body().SetPosition(at);
        g.body().SetVelocity(Vector3::zero);
        g.Run(1.5f);
    }
    // Stands so that the view's ground point is `behind` metres past `target`.
    void Face(const Vector3& target, float behind) {
        Vector3 at = target - viewOffset + Vector3(0, 0, behind);
        at.y = RangeLayout::kFiringPoint.y;
        Stand(at);
    }
    void Equip(const char* id) {
        auto* record = dynamic_cast<Korvane::WeaponData*>(Korvane::InventoryController::GetItemDataS(id));
        ASSERT_NE(record, nullptr) << id;
        record->Select();
        g.Run(0.2f);
        ASSERT_TRUE(slot->Weapon);
        ASSERT_EQ(slot->Weapon->Data->ItemId, id);
    }
    // Holds the trigger for `seconds`, then lets the last shots land for `afterFire`.
    void Fire(float seconds) {
        g.input().Press("<Keyboard>/leftCtrl");
        g.Run(seconds);
        g.input().Release("<Keyboard>/leftCtrl");
        g.Run(afterFire);
    }
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> found;
        g.world.world().FindObjectsOfType(found);
        return found;
    }
    Korvane::RagdollController* DummyAt(const Vector3& at) {
        for (Korvane::RagdollController* r : All<Korvane::RagdollController>())
            if (r->gameObject().name() == "Dummy" && Vector3::Distance(r->transform().position(), at) < 0.5f)
                return r;
        return nullptr;
    }

    GameSession g;
    Korvane::CharacterWeaponController* slot = nullptr;
    Vector3 viewOffset;
    float afterFire = 0;
};

} // namespace content::testing
