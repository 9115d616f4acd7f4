/*
 * Parses a composite binding's text into a kind and its settings, then combines the parts'
 * magnitudes into one value. Parse comes first; PartIndex tells the caller which slot a named part
 * fills, and Evaluate reads the magnitudes by those same slots.
 */
#include "engine/input/InputComposite.h"

#include "engine/core/Log.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputParameters.h"

#include <fmt/format.h>

namespace engine {
namespace {

// The positions are the part indices that Evaluate hard-codes, so reordering either array would
// swap directions.
const char* kVectorParts[] = {"up", "down", "left", "right"};
const char* kAxisParts[] = {"negative", "positive"};

// A number is tried first and loses its fraction, so '1.9' gives 1; otherwise the position of the
// matching name is the value. Numbers are not range-checked here, which leaves that to the caller.
std::optional<int> Choice(std::string_view text, std::initializer_list<const char*> names) {
    if (auto number = InputNamedParameters::ToFloat(text)) return static_cast<int>(*number);
    int i = 0;
    for (const char* name : names) {
        if (InputControlPath::EqualsIgnoreCase(name, text)) return i;
        ++i;
    }
    return std::nullopt;
}

} // namespace

int InputComposite::PartIndex(std::string_view name) const {
    if (_kind == Kind::Vector2D) {
        for (int i = 0; i < 4; ++i) {
            if (InputControlPath::EqualsIgnoreCase(kVectorParts[i], name)) return i;
        }
        return -1;
    }
    for (int i = 0; i < 2; ++i) {
        if (InputControlPath::EqualsIgnoreCase(kAxisParts[i], name)) return i;
    }
    return -1;
}

// The vector must hold at least partCount() entries, as they are read without a bounds check. The
// press point matters only to the digital 2D modes; an axis part counts as held above zero.
InputValue InputComposite::Evaluate(const std::vector<float>& m, float pressPoint) const {
    if (_kind == Kind::Vector2D) {
        auto part = [&](int i) {
            if (_mode == 0) return m[i];
            return m[i] >= pressPoint ? 1.0f : 0.0f;
        };
        // With up and right pressed this is (1, 1). Mode 1 scales it to about (0.71, 0.71), while
        // mode 2 leaves the diagonal longer than a single direction.
        Vector2 v(part(3) - part(2), part(0) - part(1));
        if (_mode == 1) v = v.Normalized();
        return InputValue::Vector(v);
    }
    float negative = m[0], positive = m[1];
    bool negativeHeld = negative > 0, positiveHeld = positive > 0;
    float mid = (_minValue + _maxValue) / 2;
    if (negativeHeld && positiveHeld) {
        if (_whichSideWins == 1)
            negativeHeld = false;
        else if (_whichSideWins == 2)
            positiveHeld = false;
        else
            return InputValue::Float(mid);
    }
    // With minValue 0 and maxValue 1 the middle is 0.5, so a negative part at 0.5 gives 0.25 and a
    // positive part at 1 gives 1. Nothing is clamped, and with no part held the result is the
    // middle, which need not be zero.
    if (negativeHeld) return InputValue::Float(mid - (mid - _minValue) * negative);
    if (positiveHeld) return InputValue::Float(mid + (_maxValue - mid) * positive);
    return InputValue::Float(mid);
}

std::optional<InputComposite> InputComposite::Parse(std::string_view path, std::string_view context) {
    std::string error;
    auto items = InputNamedParameters::ParseList(path, &error);
    if (!items || items->size() != 1) {
        Log::Warning(fmt::format("Composite '{}' of {} is malformed ({}) and ignored", path, context,
                                 items ? "it must name one composite" : error));
        return std::nullopt;
    }
    const InputNamedParameters& item = items->front();
    InputComposite composite;
    if (InputControlPath::EqualsIgnoreCase(item.name, "2DVector") ||
        InputControlPath::EqualsIgnoreCase(item.name, "Dpad")) {
        composite._kind = Kind::Vector2D;
    } else if (InputControlPath::EqualsIgnoreCase(item.name, "1DAxis") ||
               InputControlPath::EqualsIgnoreCase(item.name, "Axis")) {
        composite._kind = Kind::Axis1D;
    } else {
        Log::Warning(fmt::format("Unknown composite '{}' of {} is ignored", item.name, context));
        return std::nullopt;
    }
    for (auto& [key, value] : item.parameters) {
        // Stays false for an unknown key, a key of the other kind, or a value that is unreadable
        // or out of range. Such a parameter is logged and the current setting kept, so 'mode=7'
        // still yields a usable composite.
        bool used = false;
        if (composite._kind == Kind::Vector2D && InputControlPath::EqualsIgnoreCase(key, "mode")) {
            auto mode = Choice(value, {"Analog", "DigitalNormalized", "Digital"});
            if (mode && *mode >= 0 && *mode <= 2) composite._mode = *mode, used = true;
        } else if (composite._kind == Kind::Axis1D && InputControlPath::EqualsIgnoreCase(key, "minValue")) {
            if (auto number = InputNamedParameters::ToFloat(value))
                composite._minValue = *number, used = true;
        } else if (composite._kind == Kind::Axis1D && InputControlPath::EqualsIgnoreCase(key, "maxValue")) {
            if (auto number = InputNamedParameters::ToFloat(value))
                composite._maxValue = *number, used = true;
        } else if (composite._kind == Kind::Axis1D &&
                   InputControlPath::EqualsIgnoreCase(key, "whichSideWins")) {
            auto side = Choice(value, {"Neither", "Positive", "Negative"});
            if (side && *side >= 0 && *side <= 2) composite._whichSideWins = *side, used = true;
        }
        if (!used) {
            Log::Warning(fmt::format("Composite '{}' of {} ignores the parameter '{}={}'", item.name, context,
                                     key, value));
        }
    }
    return composite;
}

} // namespace engine
