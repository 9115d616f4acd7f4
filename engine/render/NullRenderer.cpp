/*
 * Counts the frames it is handed and draws none.
 */
#include "engine/render/NullRenderer.h"

#include "engine/render/RenderSystem.h"

namespace engine {

void NullRenderer::Render(const FrameData&, RenderSystem&) {
    ++_frames;
}

} // namespace engine
