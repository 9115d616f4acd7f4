/*
 * Answers which layouts a device belongs to and finds its controls by path. IsLayout tests a
 * pattern against the lineage that InputLayouts gives; TryGetControl descends the control tree by
 * exact names or aliases, and GetControl turns its null into an exception. The constructor leaves
 * _controls empty, so an InputLayoutBuilder must fill it before root() may be called.
 */
#include "engine/input/InputDevice.h"

#include "engine/input/InputControlPath.h"
#include "engine/input/InputLayout.h"

#include <fmt/format.h>
#include <stdexcept>

namespace engine {

InputDevice::InputDevice(int id, std::string layout, std::string name, bool isVirtual)
    : _id(id), _layout(std::move(layout)), _name(std::move(name)), _isVirtual(isVirtual) {}

InputDevice::~InputDevice() = default;

bool InputDevice::IsLayout(std::string_view layoutPattern) const {
    for (const std::string& layout : InputLayouts::Lineage(_layout)) {
        if (InputControlPath::Glob(layoutPattern, layout)) return true;
    }
    return false;
}

InputControl* InputDevice::TryGetControl(std::string_view relativePath) const {
    InputControl* current = _controls.empty() ? nullptr : _controls.front().get();
    size_t start = 0;
    while (current && start <= relativePath.size()) {
        size_t end = relativePath.find('/', start);
        std::string_view part = relativePath.substr(start, end == std::string_view::npos ? end : end - start);
        // Empty parts are skipped, so "leftStick//x" finds the same control as "leftStick/x".
        if (!part.empty()) current = current->child(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // A path without any names ends where it began, at the root, and is reported as not found.
    return current == (_controls.empty() ? nullptr : _controls.front().get()) ? nullptr : current;
}

InputControl& InputDevice::GetControl(std::string_view relativePath) const {
    InputControl* control = TryGetControl(relativePath);
    if (!control)
        throw std::out_of_range(fmt::format("Device '{}' has no control '{}'", _name, relativePath));
    return *control;
}

} // namespace engine
