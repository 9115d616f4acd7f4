#pragma once

#include "engine/core/Color.h"
#include "foundation/Korvane.h"

namespace engine {
class RenderTexture;
} // namespace engine

namespace Korvane {

class RenderTextureExtensions {
public:
    // Clears the texture's colour and depth to `color`. The renderer has no global
    // render target to switch: the texture carries its own clear, so whatever target
    // is being drawn stays as it was.
    static void Clear(RenderTexture& rt, const Color& color);
};

} // namespace Korvane
