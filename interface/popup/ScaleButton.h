#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
}

// A press effect for a button: it shrinks on a click, springs back 0.15 s later and then
// raises OnPressed.
class ScaleButton : public engine::Behaviour {
public:
    float _maxScale = 1;
    float _minScale = 0.9f;
    engine::SceneEvent<> OnPressed;

    bool isPressed() const { return _isPressed; }

    void Press();
    void Unpress();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Transform> _transform;
    engine::Connection _click;
    bool _isPressed = false;
};

namespace Korvane::UI {
// Marks a popup shown at start in a scene; it does nothing by itself.
class PopupOnStart : public engine::Behaviour {};
} // namespace Korvane::UI
