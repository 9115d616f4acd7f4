/*
 * Builds value processors from text and runs input values through them. ParseList has
 * InputNamedParameters split the text, then Create looks each item up in Table, takes that row's
 * defaults and overrides them with the parsed parameters. Apply later switches on the kind and
 * reads its settings from _a, _b, _c and the two flags, whose meaning depends on the kind. Faulty
 * text leads to a warning, not a failure.
 */
#include "engine/input/InputProcessor.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputParameters.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace engine {
namespace {

struct Parameter {
    const char* name;
    bool isBool;
    // For a bool parameter, anything but 0 means true.
    float defaultValue;
};

struct ProcessorInfo {
    const char* name;
    InputProcessor::Kind kind;
    // A parameter's position picks its slot: floats go to _a, _b, _c and bools to _flagX, _flagY.
    // A row can thus hold at most three parameters, with bools in the first two places.
    std::vector<Parameter> parameters;
};

const std::vector<ProcessorInfo>& Table() {
    // An unset Clamp bound is infinite, so Clamp(min=0) limits one side.
    constexpr float inf = std::numeric_limits<float>::infinity();
    using K = InputProcessor::Kind;
    static const std::vector<ProcessorInfo> table = {
        {"Scale", K::Scale, {{"factor", false, 1}}},
        {"ScaleVector2", K::ScaleVector2, {{"x", false, 1}, {"y", false, 1}}},
        {"DeltaTimeScale", K::DeltaTimeScale, {}},
        {"Normalize", K::Normalize, {{"min", false, 0}, {"max", false, 1}, {"zero", false, 0}}},
        {"NormalizeVector2", K::NormalizeVector2, {}},
        {"Invert", K::Invert, {}},
        {"InvertVector2", K::InvertVector2, {{"invertX", true, 1}, {"invertY", true, 1}}},
        {"Clamp", K::Clamp, {{"min", false, -inf}, {"max", false, inf}}},
        {"AxisDeadzone", K::AxisDeadzone, {{"min", false, 0.125f}, {"max", false, 0.925f}}},
        {"StickDeadzone", K::StickDeadzone, {{"min", false, 0.125f}, {"max", false, 0.925f}}},
    };
    return table;
}

float Deadzone(float magnitude, float min, float max) {
    if (magnitude < min) return 0;
    if (magnitude >= max || max <= min) return 1;
    return (magnitude - min) / (max - min);
}

// With min=0, max=10, zero=4, a value of 1 gives -3/4 = -0.75 and 7 gives 3/6 = 0.5. A zero point
// on or outside the limits, as with the defaults, selects the plain 0..1 mapping. An empty range
// gives 0.
float NormalizeFloat(float value, float min, float max, float zero) {
    if (max <= min) return 0;
    if (zero > min && zero < max) {
        // Around a zero point: -1 at min, 0 at zero, +1 at max.
        if (value < zero) return std::max(-1.0f, (value - zero) / (zero - min));
        return std::min(1.0f, (value - zero) / (max - zero));
    }
    return std::clamp((value - min) / (max - min), 0.0f, 1.0f);
}

} // namespace

// For an unknown name `out` is left untouched. Pairs are applied in order, so a repeated key keeps
// its last readable value.
bool InputProcessor::Create(const InputNamedParameters& item, std::string_view context, InputProcessor& out) {
    const ProcessorInfo* info = nullptr;
    for (const ProcessorInfo& candidate : Table()) {
        if (InputControlPath::EqualsIgnoreCase(candidate.name, item.name)) info = &candidate;
    }
    if (!info) {
        Log::Warning(fmt::format("Unknown input processor '{}' of {} is ignored", item.name, context));
        return false;
    }
    out._kind = info->kind;
    out._name = info->name;
    float values[3] = {0, 0, 0};
    bool flags[2] = {true, true};
    for (size_t i = 0; i < info->parameters.size(); ++i) {
        if (info->parameters[i].isBool)
            flags[i] = info->parameters[i].defaultValue != 0;
        else
            values[i] = info->parameters[i].defaultValue;
    }
    for (auto& [key, text] : item.parameters) {
        bool known = false;
        for (size_t i = 0; i < info->parameters.size(); ++i) {
            const Parameter& parameter = info->parameters[i];
            if (!InputControlPath::EqualsIgnoreCase(parameter.name, key)) continue;
            known = true;
            if (parameter.isBool) {
                auto flag = InputNamedParameters::ToBool(text);
                // A known key with an unreadable value is reported like an unknown key, and the
                // value set before it stays.
                if (flag)
                    flags[i] = *flag;
                else
                    known = false;
            } else {
                auto number = InputNamedParameters::ToFloat(text);
                if (number)
                    values[i] = *number;
                else
                    known = false;
            }
        }
        if (!known) {
            Log::Warning(fmt::format("Input processor '{}' of {} ignores the parameter '{}={}'", info->name,
                                     context, key, text));
        }
    }
    out._a = values[0];
    out._b = values[1];
    out._c = values[2];
    out._flagX = flags[0];
    out._flagY = flags[1];
    return true;
}

// Malformed text drops the whole list, while an unknown processor drops just itself.
std::vector<InputProcessor> InputProcessor::ParseList(std::string_view text, std::string_view context) {
    std::vector<InputProcessor> processors;
    std::string error;
    auto items = InputNamedParameters::ParseList(text, &error);
    if (!items) {
        Log::Warning(
            fmt::format("Input processors '{}' of {} are malformed ({}) and ignored", text, context, error));
        return processors;
    }
    for (const InputNamedParameters& item : *items) {
        InputProcessor processor;
        if (Create(item, context, processor)) processors.push_back(processor);
    }
    return processors;
}

// Order matters: 0.8 through Scale(factor=2) and then Clamp(min=0,max=1) ends at 1, but at 1.6 the
// other way round.
InputValue InputProcessor::ApplyAll(const std::vector<InputProcessor>& processors, InputValue value) {
    for (const InputProcessor& processor : processors)
        value = processor.Apply(value);
    return value;
}

InputValue InputProcessor::Apply(const InputValue& input) const {
    InputValue v = input;
    // A value that is not a vector carries its number in x.
    const bool vector = v.dimensions == 2;
    switch (_kind) {
    case Kind::Scale:
        v.value = v.value * _a;
        break;
    case Kind::ScaleVector2:
        v.value.x *= _a;
        if (vector) v.value.y *= _b;
        break;
    case Kind::DeltaTimeScale:
        v.value = v.value * Time::deltaTime();
        break;
    case Kind::Normalize:
        if (vector)
            v.value = v.value.Normalized();
        else
            v.value.x = NormalizeFloat(v.value.x, _a, _b, _c);
        break;
    case Kind::NormalizeVector2:
        if (vector)
            v.value = v.value.Normalized();
        else
            v.value.x = v.value.x > 0 ? 1.0f : (v.value.x < 0 ? -1.0f : 0.0f);
        break;
    case Kind::Invert:
        v.value = -v.value;
        break;
    case Kind::InvertVector2:
        if (_flagX) v.value.x = -v.value.x;
        if (_flagY && vector) v.value.y = -v.value.y;
        break;
    case Kind::Clamp:
        // std::clamp is undefined when the upper bound is below the lower one, so the upper bound
        // is raised to min: min=5, max=2 turns every number into 5.
        v.value.x = std::clamp(v.value.x, _a, std::max(_a, _b));
        if (vector) v.value.y = std::clamp(v.value.y, _a, std::max(_a, _b));
        break;
    case Kind::AxisDeadzone: {
        // The deadzone works on the size and copysign restores the direction, so -0.5 gives
        // -0.46875 with the default limits.
        auto axis = [&](float x) { return std::copysign(Deadzone(std::fabs(x), _a, _b), x); };
        v.value.x = axis(v.value.x);
        if (vector) v.value.y = axis(v.value.y);
        break;
    }
    case Kind::StickDeadzone: {
        float length = v.Magnitude();
        // Nothing to scale at rest, and the division below needs a length above zero.
        if (length <= 0) break;
        float scaled = Deadzone(length, _a, _b);
        // Scaling the vector as a whole keeps its direction: at length 0.5 with the default limits
        // both parts are multiplied by 0.46875 / 0.5 = 0.9375.
        v.value = vector ? v.value * (scaled / length) : Vector2(std::copysign(scaled, v.value.x), 0);
        break;
    }
    }
    return v;
}

} // namespace engine
