/*
 * Forwards static calls to the outline component held by the scene's one instance, so callers need
 * no reference to it. Each of them goes through Outline(), which throws when the instance or its
 * component is absent.
 */
#include "foundation/render/SetupHighlight.h"

#include "engine/core/GameObject.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/Renderer.h"

#include <stdexcept>

void SetupHighlight::Awake() {
    if (!_instance.KeepFirst(*this)) {
        engine::Object::Destroy(gameObject());
        return;
    }
}

engine::OutlineHighlight& SetupHighlight::Outline() {
    SetupHighlight* instance = Instance();
    if (!instance) throw std::logic_error("SetupHighlight: no instance in the scene");
    engine::OutlineHighlight* outline = instance->_highlight.get();
    if (!outline) throw std::logic_error("SetupHighlight: no outline component assigned");
    return *outline;
}

void SetupHighlight::SetRenderer(engine::Renderer& renderer) {
    Outline().Add(renderer);
}

void SetupHighlight::SetRenderers(const std::vector<engine::Renderer*>& renderers) {
    // Fetched before the loop, so a missing instance throws even for an empty list.
    engine::OutlineHighlight& outline = Outline();
    for (engine::Renderer* renderer : renderers)
        if (renderer) outline.Add(*renderer);
}

void SetupHighlight::ClearRenderers() {
    Outline().Clear();
}
