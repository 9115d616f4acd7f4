#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

#include <vector>

namespace engine {
class OutlineHighlight;
class Renderer;
} // namespace engine

// The outline around what the player holds or links: one per scene, the first to wake
// wins (a later one destroys its own object).
class SetupHighlight final : public engine::Component {
public:
    static SetupHighlight* Instance() { return _instance.get(); }

    engine::Ref<engine::OutlineHighlight> _highlight;

    // These need the scene's instance and throw std::logic_error without one.
    static void SetRenderer(engine::Renderer& renderer);
    static void SetRenderers(const std::vector<engine::Renderer*>& renderers);
    // Removes every outline target, from the last to the first.
    static void ClearRenderers();

    void Awake() override;

private:
    static engine::OutlineHighlight& Outline();

    static inline engine::SingleInstance<SetupHighlight> _instance;
};
