#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/render/Material.h"

#include <vector>

namespace engine {
class Renderer;
}
namespace Korvane {
class Health;
}

// Flashes the damage material on the character's renderers at each hit it survives; a
// dead character does not flash until it is reset.
class PlayerDamage : public engine::Behaviour {
public:
    static constexpr float kFlashSeconds = 0.2f;

    engine::Ref<Korvane::Health> _health;
    std::vector<engine::Ref<engine::Renderer>> _renderers;
    engine::MaterialPtr _damagedMaterial;
    engine::MaterialPtr _defaultMaterial;
    bool _disabled = false;

    // The renderers that flash and the material they go back to (a new skin's).
    void SetRenderers(std::vector<engine::Ref<engine::Renderer>> renderers,
                      engine::MaterialPtr restMaterial) {
        _renderers = std::move(renderers);
        _defaultMaterial = std::move(restMaterial);
    }
    void SwapMaterials();
    void Disable() { _disabled = true; }
    void Enable() { _disabled = false; }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine RestoreMaterials();
    void SetMaterials(const engine::MaterialPtr& material);

    engine::Subscription _onDamaged;
    engine::Subscription _onDeath;
    engine::Subscription _onReset;
};
