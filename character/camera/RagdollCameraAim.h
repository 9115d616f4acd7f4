#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

// The ragdoll camera's view: when the camera comes on it looks down at the lying body from
// behind and above, along the view the player had when the body fell, so the picture does
// not swing round.
class RagdollCameraAim : public Component {
public:
    // Degrees down from the horizon.
    float pitch = 35;

    void OnEnable() override;
};

} // namespace Korvane
