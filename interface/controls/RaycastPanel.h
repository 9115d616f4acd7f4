#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "engine/physics/LayerMask.h"
#include "interface/controls/Controls.h"

namespace engine {
class Camera;
}

// Taps (and clicks) on the world: the interaction target under the pointer is activated.
class RaycastPanel : public Controls {
public:
    engine::Ref<engine::Camera> _camera;
    float _raycastDistance = 50;
    engine::LayerMask _layerMask = engine::LayerMask::Everything();

    void Start() override;
    void OnDestroy() override;

    void SetPoint(const engine::Vector2& position) { _clickPos = position; }
    // Casts from the camera through the screen point and activates what it hits.
    void OnClick(const engine::Vector2& position);

private:
    engine::Vector2 _clickPos;
    engine::Connection _position;
    engine::Connection _click;
};
