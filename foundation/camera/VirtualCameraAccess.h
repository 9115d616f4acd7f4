#pragma once

#include "engine/camera/PositionComposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

// Lets scene events raise or lower a virtual camera's target offset.
class VirtualCameraAccess final : public engine::Component {
public:
    static constexpr float kDuration = 1.0f;

    engine::Ref<engine::VirtualCamera> _virtualCamera;
    engine::Ref<engine::PositionComposer> _transposer;
    // The default target offset.
    engine::Vector3 _bodyOffset;

    // Tweens the offset's height to `newY` over a second.
    void SetOffsetY(float newY);
    // Tweens the offset back to _bodyOffset over a second.
    void ResetBodyOffset();

private:
    void TweenOffset(const engine::Vector3& target);
};
