#pragma once

#include "character/equipment/CharRenderersController.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"

namespace engine {
class SkinnedMeshRenderer;
} // namespace engine

namespace Korvane {

// One outfit mesh and the body slot it goes into.
struct RendererMap {
    CharRendererElements Element = CharRendererElements::Body;
    Ref<SkinnedMeshRenderer> Renderer;
};

} // namespace Korvane
