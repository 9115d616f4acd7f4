#pragma once

#include "character/AbstractItem.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace Korvane {

class CharacterThirdPerson;
class LegsController;

// A leg implant: the item whose numbers the locomotion reads at every use. Equipping
// implants (placing them on the skin's legs, hiding the leg meshes, storing the choice)
// comes with the legs work; what is here is what the locomotion needs.
class LegsImplant : public AbstractItem {
public:
    // The values a newly made implant carries; the locomotion also falls back on them
    // while no implant is fitted.
    static constexpr float kDefaultSpeed = 3;
    static constexpr float kDefaultStrafeSpeed = 3;
    static constexpr float kDefaultJumpPower = 5;
    static constexpr float kDefaultHoverHeight = 1;
    static constexpr float kDefaultHoverSpring = 1;
    static constexpr float kDefaultHoverDamper = 1;
    static constexpr float kDefaultTurnSpeedDegPerSec = 180;

    bool IsUsingFullLegs = false;
    SceneEvent<GameObject*> OnSetup;
    SceneEvent<> OnImplantRemoved;

    float Speed = kDefaultSpeed;
    float StrafeSpeed = kDefaultStrafeSpeed;
    float _JumpPower = kDefaultJumpPower;
    float HoverHeight = kDefaultHoverHeight;
    float HoverSpring = kDefaultHoverSpring;
    float HoverDamper = kDefaultHoverDamper;
    float SpherecastRadius = 0.1f;
    float TurnSpeedDegPerSec = kDefaultTurnSpeedDegPerSec;

    virtual void Setup(CharacterThirdPerson& character, LegsController& legsController);
    virtual void Run(CharacterThirdPerson&) {}
    virtual void Disable() { OnImplantRemoved.Invoke(); }
};

// The character's leg slot: holds the implant the locomotion reads.
class LegsController : public Component {
public:
    // Never empty while the character moves, once the legs work fills it; until then the
    // locomotion reads the implant defaults.
    Ref<LegsImplant> Implant;
};

inline void LegsImplant::Setup(CharacterThirdPerson&, LegsController& legsController) {
    OnSetup.Invoke(&legsController.gameObject());
}

} // namespace Korvane
