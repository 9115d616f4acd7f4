#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {

class Renderer;

// Draws a coloured outline around its target renderers, over everything else, while
// the component is enabled. Targets are held weakly: a destroyed renderer drops out.
class OutlineHighlight final : public Component {
public:
    Color color{1.0f, 0.62f, 0.1f, 1.0f};
    // Thickness of the outline in pixels.
    float width = 3.0f;

    // Adds a target; adding one twice keeps one entry.
    void Add(Renderer& renderer);
    void Add(const std::vector<Renderer*>& renderers);
    // False when it was not a target.
    bool Remove(Renderer& renderer);
    // Removes every target, from the last to the first.
    void Clear();
    bool Contains(const Renderer& renderer) const;
    // The live targets, in the order added.
    std::vector<Renderer*> targets() const;
    int targetCount() const { return static_cast<int>(targets().size()); }

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Ref<Renderer>> _targets;
};

} // namespace engine
