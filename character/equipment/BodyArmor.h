#pragma once

#include "character/equipment/Skin.h"

namespace Korvane {

class HealthWithArmor;

// A skin that armours the character wearing it: while worn, the character's armoured
// health has `_armorValue` more armor, and every minute `_minuteRegen` is healed (what
// goes above the maximum fills the armor).
class BodyArmor : public Skin {
public:
    int _armorValue = 0;
    int _minuteRegen = 0;
    // The armoured health found above the skin when it woke; set only once the armor was
    // added, so the removal never lowers armor it did not add.
    Ref<HealthWithArmor> health;

    // Puts the armor on the first HealthWithArmor above the skin.
    void Awake() override;
    // Starts the regeneration while the skin is shown.
    void OnEnable() override;
    // The removal of every skin, then the armor comes off again.
    void DisableSkin() override;

private:
    Routine Regenerate();
};

} // namespace Korvane
