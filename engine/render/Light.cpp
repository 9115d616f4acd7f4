/*
 * Keeps a light registered with its world's RenderSystem while enabled; OnDisable tolerates a
 * world that has no such system.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() {
    gameObject().world().System<RenderSystem>().Register(*this);
}

void Light::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<RenderSystem>()) system->Unregister(*this);
}

} // namespace engine
