#pragma once

#include "character/equipment/LegsImplant.h"
#include "engine/core/Scene.h"

namespace Korvane {

// Mechanical legs that replace walking, may set the character's air speed, and carry a
// backpack on the skin's spine. Taking them off removes the backpack and puts walking, the
// air speed and the foot grounding back as they were before they were fitted.
class FullMechanicLegs : public LegsImplant {
public:
    // The character's air speed while fitted; below 0 leaves the character's own.
    float _airSpeed = -1;
    const Template* _backpackTemplate = nullptr;
    // The backpack copy placed on the spine.
    Ref<GameObject> _backpack;
    // Hover tuning the legs carry; the locomotion reads the implant's own numbers instead.
    float _hoverHeight = 0.5f;
    float _hoverSpring = 100;
    float _hoverDamper = 10;
    float _sphereCastRadius = 0.5f;

    void Setup(CharacterThirdPerson& character, LegsController& legsController) override;
    void Disable() override;

private:
    ReplacedWalk _replacedWalk;
};

} // namespace Korvane
