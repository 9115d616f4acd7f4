#pragma once

#include "engine/core/Vector.h"
#include "engine/input/InputControl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Canceled };

// A keyboard, a mouse, a gamepad, a touch screen, a pen, a virtual mouse, or a
// virtual device that on-screen controls write into. Its controls are built from
// its layout (see InputLayout.h); the input system owns it.
class InputDevice {
public:
    static constexpr int kTouchCount = 10;

    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Unique within its input system; -1 for the layouts' reference copies.
    int id() const { return _id; }
    // "Gamepad", "Gamepad1", ...: what a "/Name/..." control path matches.
    const std::string& name() const { return _name; }
    // "Gamepad": what a "<Layout>/..." control path matches (together with the base layouts).
    const std::string& layout() const { return _layout; }
    // Made for on-screen controls (or by a test) rather than by a backend for hardware.
    bool isVirtual() const { return _isVirtual; }
    // True when `layoutPattern` ('*' wildcards, case-insensitive) names this device's
    // layout or one it is based on ("Pointer" for a mouse).
    bool IsLayout(std::string_view layoutPattern) const;

    InputControl& root() const { return *_controls.front(); }
    // Every control, root first, parents before children.
    const std::vector<std::unique_ptr<InputControl>>& controls() const { return _controls; }
    // A control by its path below the device: "leftStick/x", "touch0/press".
    InputControl* TryGetControl(std::string_view relativePath) const;
    // Throws std::out_of_range naming the path when the device has no such control.
    InputControl& GetControl(std::string_view relativePath) const;
    InputControl& operator[](std::string_view relativePath) const { return GetControl(relativePath); }

private:
    friend class InputSystem;
    friend class InputLayoutBuilder;
    friend class InputLayouts;

    struct TouchSlot {
        int64_t finger = -1;
        int touchId = 0;
        Vector2 position;
    };

    InputDevice(int id, std::string layout, std::string name, bool isVirtual);

    int _id;
    std::string _layout;
    std::string _name;
    bool _isVirtual;
    std::vector<std::unique_ptr<InputControl>> _controls;
    std::vector<InputControl*> _resetting;

    // Touch screens: which finger holds which touchN slot, and which slot is primary.
    std::vector<TouchSlot> _touches;
    int _primaryTouch = -1;
    int _nextTouchId = 1;

    // On-screen controls sharing this virtual device, and a pending removal.
    int _virtualUsers = 0;
    bool _removalQueued = false;
};

} // namespace engine
