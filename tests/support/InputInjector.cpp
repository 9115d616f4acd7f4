/*
 * Turns a test's calls into queued changes on the input system that was current when the injector
 * was built. Writes by path go through Find and those for the mouse or touch screen through
 * Device, so an unknown path or an absent device throws before anything is queued. Two things are
 * remembered here between calls: the last mouse position, from which a move gets its delta, and
 * the last position of each finger, which a lift reuses.
 */
#include "tests/support/InputInjector.h"

#include <fmt/format.h>
#include <stdexcept>

namespace engine::testing {

// The system is looked up once, so the right world must be current at this point; later calls go
// to the same system.
InputInjector::InputInjector(bool defaultDevices) : _system(&InputSystem::Current()) {
    if (!defaultDevices) return;
    for (const char* layout : {"Keyboard", "Mouse", "Gamepad", "Touchscreen"})
        _system->AddDevice(layout);
}

InputDevice& InputInjector::AddDevice(std::string_view layout) {
    return _system->AddDevice(layout);
}

void InputInjector::RemoveDevice(std::string_view layout) {
    _system->RemoveDevice(Device(layout));
}

InputDevice& InputInjector::Device(std::string_view layout) const {
    InputDevice* device = _system->GetDevice(layout);
    if (!device) throw std::invalid_argument(fmt::format("No {} is attached", layout));
    return *device;
}

std::vector<InputControl*> InputInjector::Find(std::string_view path) const {
    auto controls = _system->FindControls(path);
    if (controls.empty()) throw std::invalid_argument(fmt::format("No control matches '{}'", path));
    return controls;
}

void InputInjector::Press(std::string_view path, float value) {
    Set(path, value);
}

void InputInjector::Set(std::string_view path, float value) {
    for (InputControl* control : Find(path))
        _system->QueueValue(*control, value);
}

void InputInjector::Move(std::string_view path, Vector2 value) {
    for (InputControl* control : Find(path))
        _system->QueueValue(*control, value);
}

void InputInjector::MouseMove(Vector2 position) {
    InputDevice& mouse = Device("Mouse");
    _system->QueueValue(mouse.GetControl("position"), position);
    // After a move to (10, 5), a move to (13, 9) queues a delta of (3, 4).
    _system->QueueDelta(mouse.GetControl("delta"), position - _mousePosition);
    _mousePosition = position;
}

// Leaves _mousePosition alone, so the next MouseMove still measures from the last position given
// to MouseMove.
void InputInjector::MouseDelta(Vector2 delta) {
    _system->QueueDelta(Device("Mouse").GetControl("delta"), delta);
}

void InputInjector::Scroll(Vector2 scroll) {
    _system->QueueDelta(Device("Mouse").GetControl("scroll"), scroll);
}

void InputInjector::TouchBegin(int finger, Vector2 position) {
    _touchPositions[finger] = position;
    _system->QueueTouch(Device("Touchscreen"), finger, TouchPhase::Began, position);
}

void InputInjector::TouchMove(int finger, Vector2 position) {
    _touchPositions[finger] = position;
    _system->QueueTouch(Device("Touchscreen"), finger, TouchPhase::Moved, position);
}

void InputInjector::TouchEnd(int finger) {
    // A finger lifts where it last was.
    Vector2 position = _touchPositions[finger];
    _touchPositions.erase(finger);
    _system->QueueTouch(Device("Touchscreen"), finger, TouchPhase::Ended, position);
}

} // namespace engine::testing
