#pragma once

#include "health/Health.h"

namespace Korvane {

// Armor points that absorb each hit of a HealthWithArmor first.
class Armor : public Component, public IPublicValue<int> {
public:
    int _value = 0;
    int MaxValue = 0;
    // Divisor of the published thousandths: with 1000 the published value equals the points.
    int _totalValue = 1000;

    int Value() const override { return _value; }
    // Clamps to 0..MaxValue and publishes.
    void SetValue(int value);
    Event<int>& OnValueChanged() override { return _onValueChanged; }

private:
    Event<int> _onValueChanged;
};

// A Health whose armor takes each hit first and receives the part of a heal above
// the maximum.
class HealthWithArmor : public Health {
public:
    Ref<Armor> _armor;

    void ApplyDamage(int damage) override;
    void Heal(int amount) override;
    void ResetHP() override;
    // Raises (or, negative, lowers) both the armor ceiling and the armor; the ceiling
    // never goes below 0.
    void AddArmor(int value);
};

// Extra armor that an equipped piece adds to a body.
class AdditionalArmor : public Component {
public:
    int _armorValue = 0;

    void Setup(GameObject* bodyObject);
    void Disable();

private:
    Ref<HealthWithArmor> _health;
};

// Marks a weak-spot collider: hitscan damage is multiplied by Scale and reported as
// a critical hit.
class DamageScale : public Component {
public:
    float Scale = 1.5f;
};

} // namespace Korvane
