#pragma once

#include "engine/async/Behaviour.h"

namespace engine {
class Template;
}

namespace Korvane {

class AbstractItemData;

// The effect of a rewarded unlock: the item is unlocked for good and, when it is a weapon
// (other than the tool gun) or a leg implant, put on the player. Wired to a reward by
// content.
class WeaponUnlocker : public engine::Behaviour {
public:
    // An item template (its prototype carries an AbstractItem).
    const engine::Template* _item = nullptr;

    void GetReward();

    // The record of an item template, or null.
    static AbstractItemData* RecordOf(const engine::Template* item);
    // Puts a weapon into the player's hands or fits a leg implant; other items are left.
    // Returns whether the item is a weapon.
    static bool Equip(const engine::Template* item, AbstractItemData& record);
};

} // namespace Korvane
