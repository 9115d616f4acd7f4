#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

#include <vector>

// Turns the right-side copy of a two-sided item into its left-side copy.
class TransformMirror : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> _posTargetsT;
    engine::Vector3 _posMult{1, 1, 1};
    std::vector<engine::Ref<engine::Transform>> _scaleTargetsT;
    engine::Vector3 _axisMult{1, 1, 1};
    std::vector<engine::Ref<engine::Transform>> _rotateTargetsT;
    engine::Vector3 _rotateAxis{0, 1, 0};
    std::vector<engine::Ref<engine::Transform>> _rotateAngleTargetsT;
    engine::Vector3 _rotateAngle;
    std::vector<engine::Ref<engine::Transform>> _mirrorAnglesTargetsT;
    engine::Vector3 _mirrorAnglesMult{1, 1, 1};

    // Positions scaled, scales set, half turns about the rotate axis, angles added, then
    // angles scaled, in that order.
    void InverseSide();
};
