#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "engine/ui/PointerEvents.h"
#include "interface/controls/Controls.h"

namespace engine {
class Transform;
}

// A look stick of the older widgets: the output follows how fast the finger moves the
// handle, and fades out when it stops.
class JoystickCamera : public Controls, public engine::IPointerDownHandler, public engine::IDragHandler {
public:
    engine::Ref<engine::Transform> _handle;
    float _posX = 0;
    float _posY = 0;

    engine::Vector2 GetPosition() const { return engine::Vector2(_posX, _posY); }
    void Lock() { _isLocked = true; }
    void Unlock() { _isLocked = false; }
    bool isLocked() const { return _isLocked; }

    void Update() override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;

private:
    engine::Vector2 _pointer;
    bool _isLocked = false;
};
