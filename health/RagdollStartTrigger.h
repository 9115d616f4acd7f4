#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

// A volume that knocks over any ragdoll body that enters it.
class RagdollStartTrigger : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
};

} // namespace Korvane
