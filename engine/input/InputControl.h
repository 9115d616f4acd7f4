#pragma once

#include "engine/core/Vector.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class InputDevice;

// A control's value: one float (buttons, axes) or a 2D vector (sticks, positions, deltas).
struct InputValue {
    Vector2 value;
    int dimensions = 1;

    static InputValue Float(float v) { return InputValue{Vector2(v, 0), 1}; }
    static InputValue Vector(Vector2 v) { return InputValue{v, 2}; }

    // A 2D value read as a float gives its length; a float read as a 2D value lies on x.
    float AsFloat() const { return dimensions == 2 ? value.Magnitude() : value.x; }
    Vector2 AsVector2() const { return dimensions == 2 ? value : Vector2(value.x, 0); }
    float Magnitude() const { return dimensions == 2 ? value.Magnitude() : std::fabs(value.x); }
    // Exact comparison: a change of state is any change at all.
    bool SameAs(const InputValue& other) const {
        return dimensions == other.dimensions && value.x == other.value.x && value.y == other.value.y;
    }

    // float, double, Vector2, bool (pressed at half actuation) or int (rounded).
    template <class T>
    T As() const {
        if constexpr (std::is_same_v<T, float>) {
            return AsFloat();
        } else if constexpr (std::is_same_v<T, double>) {
            return static_cast<double>(AsFloat());
        } else if constexpr (std::is_same_v<T, Vector2>) {
            return AsVector2();
        } else if constexpr (std::is_same_v<T, bool>) {
            return Magnitude() >= 0.5f;
        } else if constexpr (std::is_same_v<T, int>) {
            return static_cast<int>(std::lround(AsFloat()));
        } else {
            static_assert(sizeof(T) == 0, "input values read as float, double, Vector2, bool or int");
        }
    }
};

enum class InputControlType { Device, Button, Axis, Vector2, Stick, Dpad, Touch, Integer };

// One control of a device: a key, a button, an axis, a stick with its x/y and
// up/down/left/right parts, a touch with its press/position/delta. Leaves that a
// backend writes hold their state; the others (a stick's "up", a dpad's "x", the
// keyboard's "shift") are computed from the leaves they come from.
class InputControl {
public:
    static constexpr float kDefaultPressPoint = 0.5f;

    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;

    const std::string& name() const { return _name; }
    const std::vector<std::string>& aliases() const { return _aliases; }
    // "/Gamepad/leftStick/x": the device's name, then the control names.
    std::string path() const;
    InputControlType type() const { return _type; }
    InputDevice& device() const { return *_device; }
    InputControl* parent() const { return _parent; }
    const std::vector<InputControl*>& children() const { return _children; }
    // A direct child by name or alias, case-insensitive.
    InputControl* child(std::string_view nameOrAlias) const;
    // True when `pattern` (case-insensitive, '*' matches any run) names this control or an alias.
    bool MatchesName(std::string_view pattern) const;

    // 2 for vectors, 1 for buttons, axes and integers, 0 for groups (a device root, a touch).
    int dimensions() const;
    bool isButton() const { return _type == InputControlType::Button; }
    // Deltas and the scroll wheel go back to zero at the next frame unless written again.
    bool resetsEachFrame() const { return _resetsEachFrame; }
    // False for values computed from other controls.
    bool isStored() const { return _source == Source::Stored && dimensions() == 1; }

    InputValue ReadValue() const;
    float ReadFloat() const { return ReadValue().AsFloat(); }
    Vector2 ReadVector2() const { return ReadValue().AsVector2(); }
    float magnitude() const { return ReadValue().Magnitude(); }
    bool IsPressed(float pressPoint = kDefaultPressPoint) const { return magnitude() >= pressPoint; }

    // Position in the device's control list.
    int index() const { return _index; }

private:
    friend class InputDevice;
    friend class InputLayoutBuilder;
    friend class InputSystem;

    enum class Source { Stored, Positive, Negative, Difference, Max, Group };
    struct Write {
        int control;
        float value;
        bool add;
    };

    InputControl() = default;
    // The stored leaves that hold `value` when written through this control; false
    // when the control cannot be written (a group, a key combination).
    bool CollectWrites(const InputValue& value, bool add, std::vector<Write>& out) const;
    float ReadStoredOrDerived() const;

    std::string _name;
    std::vector<std::string> _aliases;
    InputControlType _type = InputControlType::Button;
    InputDevice* _device = nullptr;
    InputControl* _parent = nullptr;
    std::vector<InputControl*> _children;
    InputControl* _x = nullptr; // vectors read their x and y children
    InputControl* _y = nullptr;
    Source _source = Source::Stored;
    std::vector<InputControl*> _sources;
    float _clampMax = std::numeric_limits<float>::infinity();
    float _state = 0;
    bool _resetsEachFrame = false;
    bool _pendingReset = false;
    int _index = 0;
};

} // namespace engine
