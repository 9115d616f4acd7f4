#pragma once

#include "character/inventory/AbstractItem.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "foundation/Korvane.h"
#include "weapons/ITracered.h"

namespace Korvane {

class CharacterWeaponController;

// The base of every weapon template: what the weapon driver calls on it and what the aim
// layer and the weapon slot read from it. The guns fill in the calls.
// Every virtual is defined here, so the class has no key function: the character's type
// lookups of weapons need nothing from the weapons library.
class AbstractWeapon : public AbstractItem, public ITracered {
public:
    // Origin and direction of every shot: rays start at its position along its forward axis.
    Ref<Transform> AimTransform;
    // Fires at once on a press, without waiting for the arms; the aim layer leaves it alone.
    bool IsManualTargeted = false;
    // Aimed with the spine instead of the right arm.
    bool AimWithSpineOnly = false;
    LayerMask _layerMask = LayerMask(0);
    // Degrees the character keeps its body turned from the aim while strafing with it.
    float AimRotation = -45;
    // Once per shot, at the aim transform's pose.
    Event<Vector3, Quaternion> OnShoot;
    // Once per ray that hits something.
    Event<const RaycastHit&> OnHit;

    // Once per ray, from its start to its hit point or its miss point.
    Event<Vector3, Vector3>& OnTracerCasted() override { return _onTracerCasted; }

    virtual void HitStart() {}
    virtual void HitHold() {}
    virtual void HitIterrupt() { HitEnd(); }
    virtual void HitEnd() {}
    virtual void Setup(CharacterWeaponController&) {}

private:
    Event<Vector3, Vector3> _onTracerCasted;
};

} // namespace Korvane
