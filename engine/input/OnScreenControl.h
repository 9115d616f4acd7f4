#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

#include <string>
#include <string_view>

namespace engine {

class InputControl;
class InputDevice;
class InputSystem;

// Base of the touch-screen widgets (sticks, buttons, trackpads) that drive input
// actions: while enabled it writes into a control of a virtual device of the layout
// its control path names ("<Gamepad>/leftStick", "<VirtualMouse>/delta"). Every
// on-screen control of one layout shares one virtual device, which exists while any
// of them is enabled; actions bound to that layout read it like hardware.
//
// When disabled it sends the control's default value (zero) first, so nothing stays
// held. Subclasses that override OnEnable or OnDisable call these versions.
class OnScreenControl : public Component {
public:
    const std::string& controlPath() const { return _controlPath; }
    // Re-binds at once when enabled. An unknown control path is logged as a warning.
    void SetControlPath(std::string path);
    // The control written into, null while disabled or unbound.
    InputControl* control() const { return _control; }

    // Applied at the next input phase.
    void SendValueToControl(float value);
    void SendValueToControl(Vector2 value);
    void SendDefaultValueToControl();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind();
    void Unbind();

    std::string _controlPath;
    InputSystem* _system = nullptr;
    InputDevice* _device = nullptr;
    InputControl* _control = nullptr;
};

} // namespace engine
