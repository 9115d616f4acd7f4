#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

#include <vector>

// Turns the right-side copy of a two-sided item (a leg implant, a second weapon) into
// the left-side one. The item's template lists which of its parts move, scale or turn.
// The default factors are neutral; the template sets the real ones.
class TransformMirror : public engine::Component {
public:
    // Local positions multiplied component by component by _posMult.
    std::vector<engine::Ref<engine::Transform>> _posTargetsT;
    engine::Vector3 _posMult{1, 1, 1};
    // Local scales set to _axisMult.
    std::vector<engine::Ref<engine::Transform>> _scaleTargetsT;
    engine::Vector3 _axisMult{1, 1, 1};
    // Turned 180 degrees about _rotateAxis in their own space.
    std::vector<engine::Ref<engine::Transform>> _rotateTargetsT;
    engine::Vector3 _rotateAxis{0, 1, 0};
    // Local Euler angles with _rotateAngle added.
    std::vector<engine::Ref<engine::Transform>> _rotateAngleTargetsT;
    engine::Vector3 _rotateAngle;
    // Local Euler angles multiplied component by component by _mirrorAnglesMult.
    std::vector<engine::Ref<engine::Transform>> _mirrorAnglesTargetsT;
    engine::Vector3 _mirrorAnglesMult{1, 1, 1};

    // Applied once, to the left copy.
    void InverseSide();
};
