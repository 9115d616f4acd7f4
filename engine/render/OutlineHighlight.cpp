/*
 * Keeps the list of renderers to outline and registers the component with the world's render
 * system while it is enabled. Targets are matched by address. Entries of destroyed renderers can
 * linger until an Add sweeps them out, so targets() skips them.
 */
#include "engine/render/OutlineHighlight.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

void OutlineHighlight::Add(Renderer& renderer) {
    std::erase_if(_targets, [](const Ref<Renderer>& target) { return !target; });
    if (Contains(renderer)) return;
    _targets.emplace_back(&renderer);
}

void OutlineHighlight::Add(const std::vector<Renderer*>& renderers) {
    for (Renderer* renderer : renderers) {
        if (renderer) Add(*renderer);
    }
}

bool OutlineHighlight::Remove(Renderer& renderer) {
    for (auto it = _targets.begin(); it != _targets.end(); ++it) {
        if (it->get() == &renderer) {
            // Erasing invalidates the iterator, so the loop must end here; one removal is enough
            // because Add refuses duplicates.
            _targets.erase(it);
            return true;
        }
    }
    return false;
}

void OutlineHighlight::Clear() {
    while (!_targets.empty())
        _targets.pop_back();
}

bool OutlineHighlight::Contains(const Renderer& renderer) const {
    for (const auto& target : _targets) {
        if (target.get() == &renderer) return true;
    }
    return false;
}

std::vector<Renderer*> OutlineHighlight::targets() const {
    std::vector<Renderer*> result;
    for (const auto& target : _targets) {
        if (Renderer* renderer = target.get()) result.push_back(renderer);
    }
    return result;
}

void OutlineHighlight::OnEnable() {
    gameObject().world().System<RenderSystem>().Register(*this);
}

void OutlineHighlight::OnDisable() {
    // Uses FindSystem and checks for null, so disabling does nothing when the world has no render
    // system.
    if (auto* system = gameObject().world().FindSystem<RenderSystem>()) system->Unregister(*this);
}

} // namespace engine
