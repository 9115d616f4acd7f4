#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Kills at once, past invulnerability and armor, the body of whatever enters its volume
// or starts touching it.
class DeathTrigger : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace Korvane
