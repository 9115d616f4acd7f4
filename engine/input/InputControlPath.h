#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputControl;
class InputDevice;

// Control paths as bindings write them:
//   "<Keyboard>/w"                  a control of every device of a layout (or of a layout based on it)
//   "<Touchscreen>/touch*/press"    '*' matches any run of characters within one name
//   "<Gamepad>"                     the device itself (control schemes use this form)
//   "/Gamepad1/buttonSouth"         a control of the device with that name
//   "*/position"                    any device
// Names compare case-insensitively and also match a control's aliases ("<Gamepad>/a").
class InputControlPath {
public:
    struct Parsed {
        std::string layout;     // "<...>" pattern, empty when the path names a device
        std::string deviceName; // "/Name" pattern, empty when the path names a layout
        std::vector<std::string> controls;
    };

    InputControlPath() = delete;

    // nullopt for text that is not a control path; `error` then says why.
    static std::optional<Parsed> Parse(std::string_view path, std::string* error = nullptr);
    static bool MatchesDevice(const Parsed& path, const InputDevice& device);
    // Appends the controls of `device` that the path names (none when the device does not match).
    static void FindControls(const Parsed& path, const InputDevice& device, std::vector<InputControl*>& out);
    // Why the path can never name a control (an unknown layout, no such control on its
    // layout), or nullopt when it can. A path whose layout is a wildcard is accepted.
    static std::optional<std::string> Validate(std::string_view path);

    // Case-insensitive match of `text` against `pattern` where '*' matches any run.
    static bool Glob(std::string_view pattern, std::string_view text);
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
};

} // namespace engine
