#pragma once

#include "engine/input/InputBinding.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputDevice;

// A named set of devices ("KM": keyboard and mouse) and the binding group that
// belongs to it.
struct InputControlScheme {
    struct DeviceRequirement {
        std::string controlPath; // "<Keyboard>", or a device control ("<Gamepad>/leftStick")
        bool isOptional = false;
        bool isOR = false; // satisfied together with the requirement before it: either will do
    };

    std::string name;
    std::string bindingGroup;
    std::vector<DeviceRequirement> deviceRequirements;

    // True when every requirement that is not optional is met by one of `devices`.
    bool SupportsDevices(const std::vector<InputDevice*>& devices) const;
    // The binding mask of this scheme's group.
    InputBinding Mask() const { return InputBinding::MaskByGroup(bindingGroup); }
};

} // namespace engine
