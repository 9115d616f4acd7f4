#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ik/BipedIK.h"
#include "foundation/Korvane.h"

namespace Korvane {

// One effector of a full-body IK as it was set up: which handle, what it follows and how
// strongly. The body animation keeps one per effector so that a temporary interaction can
// be undone.
struct BodyIKEffectorData {
    BipedEffector EffectorKey = BipedEffector::Body;
    Ref<Transform> Target;
    float PositionWeight = 0;
    float RotationWeight = 0;
};

} // namespace Korvane
