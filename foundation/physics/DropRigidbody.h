#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {
class Rigidbody;
class Transform;
} // namespace engine

// Drops a physical copy of a part at a spot (scene events): the copy is placed right
// after the next physics step and falls two frames later.
class DropRigidbody final : public engine::Behaviour {
public:
    // Its root must carry a rigid body; it is built kinematic and let go by Detach.
    engine::Template _rb;
    engine::Ref<engine::Transform> targetPos;

    void Detach();
    // The last copy made (for scene logic and tests).
    engine::Rigidbody* lastCopy() const { return _lastCopy.get(); }

private:
    engine::Routine DetachRoutine();

    engine::Ref<engine::Rigidbody> _lastCopy;
};
