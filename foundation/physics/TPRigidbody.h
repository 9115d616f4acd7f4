/*
 * Writes a transform's position and rotation straight to the assigned body, and does nothing when
 * that reference is empty or its body is gone.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

// Teleports a body to a transform's pose (scene events).
class TPRigidbody final : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> _rigidbody;

    void TP(engine::Transform& t) {
        engine::Rigidbody* body = _rigidbody.get();
        if (!body) return;
        body->SetPosition(t.position());
        body->SetRotation(t.rotation());
    }
};
