#pragma once

#include "engine/core/Vector.h"
#include "engine/input/InputSystem.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace engine::testing {

// The test backend: device state written by hand into the current world's input
// system. Like hardware, what it writes takes effect at the next frame's input phase:
//   input.Press("<Keyboard>/space"); world.Frames(1);  // Jump is performed in that frame
// A path names every matching control of the devices present ("<Gamepad>/buttonSouth"
// presses it on each gamepad); a path that matches nothing throws std::invalid_argument.
class InputInjector {
public:
    // With `defaultDevices`: a keyboard, a mouse, a gamepad and a touch screen.
    explicit InputInjector(bool defaultDevices = true);

    InputSystem& system() { return *_system; }
    InputDevice& AddDevice(std::string_view layout);
    // Removes the first device of the layout (at the next input phase).
    void RemoveDevice(std::string_view layout);

    void Press(std::string_view path, float value = 1.0f);
    void Release(std::string_view path) { Set(path, 0.0f); }
    void Set(std::string_view path, float value);
    void Move(std::string_view path, Vector2 value);

    // The mouse: a new position (the delta is the move from the last one), a bare
    // delta, and the scroll wheel (in scroll units, added up within the frame).
    void MouseMove(Vector2 position);
    void MouseDelta(Vector2 delta);
    void Scroll(Vector2 scroll);
    void Scroll(float y) { Scroll(Vector2(0, y)); }

    // Fingers on the first touch screen; `finger` is any id the test chooses.
    void TouchBegin(int finger, Vector2 position);
    void TouchMove(int finger, Vector2 position);
    void TouchEnd(int finger);

private:
    std::vector<InputControl*> Find(std::string_view path) const;
    InputDevice& Device(std::string_view layout) const;

    InputSystem* _system;
    Vector2 _mousePosition;
    std::map<int, Vector2> _touchPositions;
};

} // namespace engine::testing
