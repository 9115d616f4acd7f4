/*
 * Forwards the clear to the texture itself and keeps no state.
 */
#include "character/equipment/RenderTextureExtensions.h"

#include "engine/render/RenderTexture.h"

namespace Korvane {

void RenderTextureExtensions::Clear(RenderTexture& rt, const Color& color) {
    rt.Clear(color);
}

} // namespace Korvane
