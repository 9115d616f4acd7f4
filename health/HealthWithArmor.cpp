/*
 * Puts armor in front of HP. A hit drains the armor and only the remainder reaches HP, while a
 * heal fills HP first and hands its surplus to the armor. Every armor change goes through
 * SetValue, which keeps the range and notifies listeners.
 */
#include "health/HealthWithArmor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"

#include <algorithm>

namespace Korvane {

void Armor::SetValue(int value) {
    _value = std::clamp(value, 0, std::max(MaxValue, 0));
    int published = _totalValue == 0 ? 0 : SaturateToInt(static_cast<int64_t>(_value) * 1000 / _totalValue);
    _onValueChanged.Invoke(published);
}

void HealthWithArmor::ApplyDamage(int damage) {
    if (!_armor) {
        // Nothing to absorb with: the hit (a negative one included) lands as on a plain body.
        Health::ApplyDamage(damage);
        return;
    }
    if (IsInvul) return;
    int armor = _armor->Value();
    // With 30 armor, a hit of 20 leaves 10 and raises no damage event. A hit of 50 empties the
    // armor and costs 20 HP.
    if (damage < armor) {
        _armor->SetValue(armor - damage);
        return;
    }
    _armor->SetValue(0);
    HP = SatSub(HP, SatSub(damage, armor));
    Publish(Thousandths());
    if (HP <= 0) {
        DeathHandler();
    } else {
        TakeDamageHandler();
    }
}

void HealthWithArmor::Heal(int amount) {
    HP = SatAdd(HP, amount);
    if (HP > TotalHP) {
        // At 90 of 100 HP, a heal of 30 fills HP and offers 20 to the armor, which SetValue caps
        // at MaxValue.
        int surplus = SatSub(HP, TotalHP);
        HP = TotalHP;
        if (_armor) _armor->SetValue(SatAdd(_armor->Value(), surplus));
    }
    OnHealed.Invoke();
    Publish(Thousandths());
}

void HealthWithArmor::ResetHP() {
    if (_armor) _armor->SetValue(_armor->MaxValue);
    Health::ResetHP();
}

void HealthWithArmor::AddArmor(int value) {
    if (!_armor) return;
    int old = _armor->Value();
    // The ceiling moves first because SetValue clamps to it; otherwise armor added to a full set
    // would be cut off.
    _armor->MaxValue = std::max(0, SatAdd(_armor->MaxValue, value));
    _armor->SetValue(SatAdd(old, value));
}

void AdditionalArmor::Setup(GameObject* bodyObject) {
    if (!bodyObject) return;
    _health = Ref<HealthWithArmor>(bodyObject->GetComponent<HealthWithArmor>());
    if (_health) _health->AddArmor(_armorValue);
}

void AdditionalArmor::Disable() {
    if (_health) _health->AddArmor(-_armorValue);
}

} // namespace Korvane
