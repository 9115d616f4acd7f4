#pragma once

#include "engine/camera/CameraState.h"
#include "engine/core/Object.h"

namespace engine {

class VirtualCameraBase;

// A running hand-over from one camera (or a frozen pose, when the previous blend was
// interrupted) to another.
struct CameraBlend {
    Ref<VirtualCameraBase> from; // none: use fromState
    CameraState fromState;
    Ref<VirtualCameraBase> to;
    CameraBlendDefinition definition;
    float timeInBlend = 0;

    float duration() const { return definition.time; }
    float weight() const { return definition.Evaluate(duration() > 0 ? timeInBlend / duration() : 1.0f); }
    bool isComplete() const { return timeInBlend >= duration(); }
};

} // namespace engine
