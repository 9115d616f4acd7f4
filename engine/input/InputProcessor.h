#pragma once

#include "engine/input/InputControl.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct InputNamedParameters;

// A value processor of a binding or an action, applied in the order written:
//   Scale(factor=1)                 value times factor
//   ScaleVector2(x=1,y=1)           a vector's parts times x and y (a float times x)
//   DeltaTimeScale                  value times the frame time (Time::deltaTime)
//   Normalize(min=0,max=1,zero=0)   a float mapped to 0..1 (or -1..1 around zero); a vector to length 1
//   NormalizeVector2                a vector to length 1
//   Invert                          the negated value
//   InvertVector2(invertX=true,invertY=true)
//   Clamp(min,max)                  each part clamped
//   AxisDeadzone(min=0.125,max=0.925), StickDeadzone(min=0.125,max=0.925)
class InputProcessor {
public:
    enum class Kind {
        Scale,
        ScaleVector2,
        DeltaTimeScale,
        Normalize,
        NormalizeVector2,
        Invert,
        InvertVector2,
        Clamp,
        AxisDeadzone,
        StickDeadzone
    };

    Kind kind() const { return _kind; }
    const std::string& name() const { return _name; }
    InputValue Apply(const InputValue& value) const;

    // Parses a processor string. Unknown processors, unknown parameters and malformed
    // text are logged as warnings naming `context` and left out.
    static std::vector<InputProcessor> ParseList(std::string_view text, std::string_view context);
    static InputValue ApplyAll(const std::vector<InputProcessor>& processors, InputValue value);

private:
    static bool Create(const InputNamedParameters& item, std::string_view context, InputProcessor& out);

    Kind _kind = Kind::Scale;
    std::string _name;
    float _a = 1, _b = 1, _c = 0;
    bool _flagX = true, _flagY = true;
};

} // namespace engine
