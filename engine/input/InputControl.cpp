/*
 * Reads a device's tree of controls and plans writes to it. Stored controls hold a number; derived
 * ones are computed from their sources on each read, so there is no cached value to refresh.
 * CollectWrites follows the same links from a control back to its stored leaves and turns one
 * value into a list of writes, which it only collects and does not apply.
 */
#include "engine/input/InputControl.h"

#include "engine/input/InputControlPath.h"
#include "engine/input/InputDevice.h"

#include <algorithm>

namespace engine {

std::string InputControl::path() const {
    std::vector<const InputControl*> chain;
    // The root has no parent, so the loop leaves it out and the device's name stands in for it.
    // For a stick's x the chain is [x, leftStick], which is why it is read backwards below.
    for (const InputControl* c = this; c && c->_parent; c = c->_parent)
        chain.push_back(c);
    std::string text = "/" + _device->name();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        text += "/" + (*it)->_name;
    return text;
}

// Children are tried in the order they were added, each by name and then by aliases, so an earlier
// child's alias wins over a later child's name.
InputControl* InputControl::child(std::string_view nameOrAlias) const {
    for (InputControl* c : _children) {
        if (InputControlPath::EqualsIgnoreCase(c->_name, nameOrAlias)) return c;
        for (auto& alias : c->_aliases) {
            if (InputControlPath::EqualsIgnoreCase(alias, nameOrAlias)) return c;
        }
    }
    return nullptr;
}

bool InputControl::MatchesName(std::string_view pattern) const {
    if (InputControlPath::Glob(pattern, _name)) return true;
    return std::any_of(_aliases.begin(), _aliases.end(),
                       [&](const std::string& alias) { return InputControlPath::Glob(pattern, alias); });
}

int InputControl::dimensions() const {
    switch (_type) {
    case InputControlType::Vector2:
    case InputControlType::Stick:
    case InputControlType::Dpad:
        return 2;
    case InputControlType::Device:
    case InputControlType::Touch:
        return 0;
    default:
        return 1;
    }
}

float InputControl::ReadStoredOrDerived() const {
    switch (_source) {
    case Source::Stored:
        return _state;
    // With a stick's y at -0.7, "up" gives max(0, -0.7) = 0 and "down" gives 0.7. A y of 1.2 reads
    // as 1 where _clampMax is 1.
    case Source::Positive:
        return std::min(std::max(0.0f, _sources[0]->ReadFloat()), _clampMax);
    case Source::Negative:
        return std::min(std::max(0.0f, -_sources[0]->ReadFloat()), _clampMax);
    case Source::Difference:
        return _sources[0]->ReadFloat() - _sources[1]->ReadFloat();
    case Source::Max: {
        float best = 0;
        for (InputControl* source : _sources)
            best = std::max(best, source->magnitude());
        return best;
    }
    case Source::Group:
        return 0;
    }
    return 0;
}

InputValue InputControl::ReadValue() const {
    if (dimensions() == 2) return InputValue::Vector(Vector2(_x->ReadFloat(), _y->ReadFloat()));
    return InputValue::Float(ReadStoredOrDerived());
}

bool InputControl::CollectWrites(const InputValue& value, bool add, std::vector<Write>& out) const {
    if (dimensions() == 2) {
        Vector2 v = value.AsVector2();
        return _x->CollectWrites(InputValue::Float(v.x), add, out) &&
               _y->CollectWrites(InputValue::Float(v.y), add, out);
    }
    float v = value.AsFloat();
    switch (_source) {
    case Source::Stored:
        if (dimensions() == 0) return false;
        out.push_back({_index, v, add});
        return true;
    case Source::Positive:
        return _sources[0]->CollectWrites(InputValue::Float(v), add, out);
    case Source::Negative:
        return _sources[0]->CollectWrites(InputValue::Float(-v), add, out);
    // Both sides are replaced, so writing -1 to a dpad's x sets right to 0 and left to 1, and an
    // old press on the right does not survive.
    case Source::Difference:
        return _sources[0]->CollectWrites(InputValue::Float(std::max(0.0f, v)), false, out) &&
               _sources[1]->CollectWrites(InputValue::Float(std::max(0.0f, -v)), false, out);
    // A single source makes this control a plain alias that passes the value on. With several, as
    // for "shift", nothing says which key should take it, so the write is refused.
    case Source::Max:
        if (_sources.size() != 1) return false;
        return _sources[0]->CollectWrites(InputValue::Float(v), add, out);
    case Source::Group:
        return false;
    }
    return false;
}

} // namespace engine
