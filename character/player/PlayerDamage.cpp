/*
 * Listens to the health while enabled: damage swaps the material and starts a routine that puts
 * the rest material back, death blocks new flashes and a reset allows them again.
 */
#include "character/player/PlayerDamage.h"

#include "engine/async/Waits.h"
#include "engine/render/Renderer.h"
#include "health/Health.h"

using namespace engine;

void PlayerDamage::OnEnable() {
    Korvane::Health* health = _health.get();
    if (!health) return;
    _onDamaged =
        Subscription(health->OnDamaged, health->OnDamaged.Add(this, [this] { SwapMaterials(); }), health);
    _onDeath = Subscription(health->OnDeath, health->OnDeath.Add(this, [this] { Disable(); }), health);
    _onReset = Subscription(health->OnReset, health->OnReset.Add(this, [this] { Enable(); }), health);
}

void PlayerDamage::OnDisable() {
    _onDamaged.Reset();
    _onDeath.Reset();
    _onReset.Reset();
}

void PlayerDamage::SwapMaterials() {
    // Blocks only new flashes: a restore already waiting does not look at the flag.
    if (_disabled) return;
    SetMaterials(_damagedMaterial);
    StartRoutine(RestoreMaterials());
}

Routine PlayerDamage::RestoreMaterials() {
    co_await Seconds(kFlashSeconds);
    // Renderers and material are read after the wait, so a skin put on mid-flash gets its own
    // material.
    SetMaterials(_defaultMaterial);
}

void PlayerDamage::SetMaterials(const MaterialPtr& material) {
    for (auto& renderer : _renderers)
        if (renderer) renderer->SetMaterial(material);
}
