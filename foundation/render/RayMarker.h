#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

namespace engine {
class LineRenderer;
}

// A marker ray from the object to a point beside it, with animated texture tiling.
class RayMarker final : public engine::Component {
public:
    bool _defaultState = true;
    engine::Ref<engine::LineRenderer> _ray;
    // The ray's far end, relative to the object.
    engine::Vector3 _offset;
    // Texture scales: x, y for "_MainTex", z, w for "_Noise".
    engine::Vector4 Length{1, 1, 1, 1};
    float MainTextureLength = 1;  // not used
    float NoiseTextureLength = 1; // not used

    void Enable();
    void Disable();

    void Start() override;
};
