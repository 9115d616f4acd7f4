#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"

namespace engine {
class Template;
}

namespace Korvane {
class Health;
}

// Leaves a blood splat at every hit point of a health.
class BotBlooding : public engine::Behaviour {
public:
    engine::Ref<Korvane::Health> _health;
    const engine::Template* _bloodSplat = nullptr;

    void Awake() override;
    void OnDestroy() override;
    // The splat's rotation takes the normal's components as Euler degrees, as the splats
    // have always been placed.
    void ShowBlood(const engine::Vector3& point, const engine::Vector3& normal, engine::Transform* hit);

private:
    engine::Connection _onPoint, _onCritPoint;
};
