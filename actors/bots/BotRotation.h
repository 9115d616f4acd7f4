#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"

// The bot's turning component. Turning toward a look target is not wanted yet: the
// navigation agent turns the walking body, so Rotate leaves it alone.
class BotRotation : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> _t;

    void Awake() override { _t = engine::Ref<engine::Transform>(&transform()); }
    void Rotate(const engine::Vector3& direction) { (void)direction; }
};
