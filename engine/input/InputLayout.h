#pragma once

#include "engine/input/InputControl.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputDevice;

// Builds a device's control tree. Controls are added below `parent` (the device
// root when null); names are case-insensitive when paths are matched.
class InputLayoutBuilder {
public:
    explicit InputLayoutBuilder(InputDevice& device);

    InputControl& root();
    InputControl& Button(std::string_view name, InputControl* parent = nullptr,
                         std::vector<std::string_view> aliases = {});
    InputControl& Axis(std::string_view name, InputControl* parent = nullptr);
    InputControl& Integer(std::string_view name, InputControl* parent = nullptr);
    // x and y children; a delta resets to zero each frame unless written again.
    InputControl& Vector2(std::string_view name, InputControl* parent = nullptr,
                          bool resetsEachFrame = false);
    // x, y, and up/down/left/right read from them (clamped to 0..1).
    InputControl& Stick(std::string_view name, InputControl* parent = nullptr);
    // A delta vector (the scroll wheel) with unclamped up/down/left/right parts.
    InputControl& ScrollVector(std::string_view name, InputControl* parent = nullptr);
    // up/down/left/right buttons, and x/y read from them.
    InputControl& Dpad(std::string_view name, InputControl* parent = nullptr);
    // press, position, delta, startPosition and touchId of one finger.
    InputControl& Touch(std::string_view name, InputControl* parent = nullptr);
    // A button that is the largest of `sources` ("shift" of both shift keys, "anyKey").
    InputControl& MaxOf(std::string_view name, std::vector<InputControl*> sources,
                        InputControl* parent = nullptr);

private:
    InputControl& Add(std::string_view name, InputControlType type, InputControl* parent);
    InputControl& Derived(std::string_view name, int source, std::vector<InputControl*> from, float clampMax,
                          InputControl* parent);

    InputDevice& _device;
};

// The device layouts the engine knows: Keyboard, Mouse, VirtualMouse, Gamepad,
// Touchscreen, Pen, XRController, and Pointer (the base of the mouse, pen, virtual
// mouse and touch screen, matched by "<Pointer>/..." paths).
class InputLayouts {
public:
    InputLayouts() = delete;

    // The layout's name as registered ("gamepad" gives "Gamepad"); empty when unknown.
    static std::string Canonical(std::string_view name);
    static bool Exists(std::string_view name) { return !Canonical(name).empty(); }
    // `layout` itself and its bases, nearest first.
    static std::vector<std::string> Lineage(std::string_view layout);
    // Builds the controls of `layout` into a fresh device. Returns false for an unknown layout.
    static bool Build(std::string_view layout, InputDevice& device);
    // A reference device of the layout, for checking control paths without any device attached.
    static const InputDevice* Prototype(std::string_view layout);
    static std::vector<std::string> Names();

    // The keyboard's key names in layout order (letters, digits, function keys...).
    static const std::vector<std::string>& KeyNames();
};

} // namespace engine
