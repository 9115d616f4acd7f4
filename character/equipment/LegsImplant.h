#pragma once

#include "character/inventory/AbstractItem.h"
#include "character/inventory/ItemWearers.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace Korvane {

class CharacterThirdPerson;
class LegsController;

// A leg implant: the item whose numbers the locomotion reads at every use. The leg slot
// places a copy of the template on the skin's legs (one over both legs, or one on each),
// sets the right or full copy up and runs it every frame, and disables it when another
// implant is equipped.
class LegsImplant : public AbstractItem, public IImplantItem {
public:
    // The values a newly made implant carries; the locomotion also falls back on them
    // while no implant exists at all.
    static constexpr float kDefaultSpeed = 3;
    static constexpr float kDefaultStrafeSpeed = 3;
    static constexpr float kDefaultJumpPower = 5;
    static constexpr float kDefaultHoverHeight = 1;
    static constexpr float kDefaultHoverSpring = 1;
    static constexpr float kDefaultHoverDamper = 1;
    static constexpr float kDefaultTurnSpeedDegPerSec = 180;

    // True: one copy on the hips covers both legs. False: one copy on each leg, and the
    // template carries a TransformMirror that turns the left copy into a left-side one.
    bool IsUsingFullLegs = false;
    // Raised with the leg slot's object when the implant is set up, and when it is removed.
    SceneEvent<GameObject*> OnSetup;
    SceneEvent<> OnImplantRemoved;

    float Speed = kDefaultSpeed;
    float StrafeSpeed = kDefaultStrafeSpeed;
    float _JumpPower = kDefaultJumpPower;
    float HoverHeight = kDefaultHoverHeight;
    float HoverSpring = kDefaultHoverSpring;
    float HoverDamper = kDefaultHoverDamper;
    // Carried by every implant; the rail probe's radius is the character's own.
    float SpherecastRadius = 0.1f;
    float TurnSpeedDegPerSec = kDefaultTurnSpeedDegPerSec;

    virtual void Setup(CharacterThirdPerson& character, LegsController& legsController);
    virtual void Run(CharacterThirdPerson&) {}
    virtual void Disable();
};

// What an implant that replaces walking changed on the character and the skin, kept so that
// removing the implant puts everything back as it was before it was fitted.
class ReplacedWalk {
public:
    // Walking replaced, the foot grounding switched off, and hovering switched on and the
    // air speed set when asked (an air speed below 0 leaves the character's own).
    void Replace(CharacterThirdPerson& character, LegsController& slot, bool hovering, float airSpeed);
    // Puts back what Replace changed; nothing when nothing was replaced.
    void Restore();

private:
    bool _replaced = false;
    Ref<CharacterThirdPerson> _character;
    Ref<GameObject> _footGrounding;
    bool _footGroundingWasActive = false;
    bool _wasWalkReplaced = false;
    bool _setHovering = false;
    bool _wasHovering = false;
    bool _setAirSpeed = false;
    float _wasAirSpeed = 0;
};

} // namespace Korvane
