#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Gives its decal a surface distance of its own, so that overlapping decals do not fight
// for depth.
class DecalPreProcessor : public Component {
public:
    static constexpr float kMinSurfaceDistance = 0.0001f;
    static constexpr float kMaxSurfaceDistance = 0.001f;

    void Awake() override;
};

} // namespace Korvane
