#include "health/RagdollStartTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "health/RagdollController.h"

namespace Korvane {

void RagdollStartTrigger::OnTriggerEnter(Collider& other) {
    // Anything without a ragdoll above it simply passes through.
    if (RagdollController* controller = other.GetComponentInParent<RagdollController>())
        controller->StartRagdoll();
}

} // namespace Korvane
