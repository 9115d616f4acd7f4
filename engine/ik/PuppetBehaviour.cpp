/*
 * Gives puppet behaviours their switching name, a ray that drops the target root onto the ground,
 * and an event that requests its switch before it calls listeners.
 */
#include "engine/ik/PuppetBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ik/Puppet.h"
#include "engine/physics/Physics.h"

namespace engine {

const std::string& PuppetBehaviour::nameForSwitch() const {
    return behaviourName.empty() ? gameObject().name() : behaviourName;
}

void PuppetBehaviour::GroundTarget(int layers) {
    if (!_puppet) return;
    Transform* root = _puppet->targetRoot.get();
    if (!root) return;
    RaycastHit hit;
    Vector3 up = root->up();
    // Trigger colliders are ignored, and a miss leaves the root where it is.
    if (Physics::Raycast(root->position() + up, -up, hit, 4.0f, layers, QueryTriggerInteraction::Ignore))
        root->SetPosition(hit.point);
}

void PuppetEvent::Trigger(Puppet& puppet) const {
    if (!switchToBehaviour.empty()) puppet.SwitchToBehaviour(switchToBehaviour);
    onTrigger.Invoke();
}

} // namespace engine
