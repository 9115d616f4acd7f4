/*
 * Owns the input devices and turns queued device events into action evaluations once per input
 * phase. The Queue methods only record events; OnInput polls the backend, binds stale actions
 * again, runs the events in order through Process, zeroes deltas that were not written, and then
 * checks timeouts. Events name their device by id, so one whose device has gone is dropped.
 * Raising _deviceVersion is how a change to devices or resting groups makes actions bind again.
 * Loops that evaluate actions walk a copy of _actions and test IsRegistered first, because
 * evaluation may register or unregister actions.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputLayout.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

namespace engine {

InputSystem::InputSystem(World& world) : _world(world) {
    // Both start equal, so Stamp has a valid range before the first phase.
    _now = _lastPoll = Time::realtimeAsDouble();
}

InputSystem::~InputSystem() {
    // Actions that outlive the world (held by statics reset after it) must not call back.
    for (InputAction* action : _actions)
        action->Detach();
    _actions.clear();
    _registered.clear();
    _backend.reset();
}

// Takes ownership and destroys the previous backend; with null, OnInput skips polling.
void InputSystem::SetBackend(std::unique_ptr<InputBackend> backend) {
    _backend = std::move(backend);
}

// Resting and waking are not symmetric: a group joins _restingGroups at once, but leaves it only
// when WakeGroups runs at the end of an input phase.
void InputSystem::SetGroupResting(std::string_view group, bool resting) {
    if (group.empty()) return;
    auto named = [&](const std::string& g) { return InputControlPath::EqualsIgnoreCase(g, group); };
    if (resting) {
        // Resting again cancels a wake that has not run yet; the group never left _restingGroups,
        // so no new binding is needed.
        std::erase_if(_wakingGroups, named);
        if (IsGroupResting(group)) return;
        _restingGroups.emplace_back(group);
        ++_deviceVersion; // every action binds again at the next input phase
        return;
    }
    if (!IsGroupResting(group) || std::any_of(_wakingGroups.begin(), _wakingGroups.end(), named)) return;
    _wakingGroups.emplace_back(group);
}

void InputSystem::WakeGroups() {
    if (_wakingGroups.empty()) return;
    for (const std::string& group : _wakingGroups)
        std::erase_if(_restingGroups,
                      [&](const std::string& g) { return InputControlPath::EqualsIgnoreCase(g, group); });
    _wakingGroups.clear();
    ++_deviceVersion;
    // Bound now, so the new bindings take what is held at this moment as their start.
    ResolveStale(_now);
}

bool InputSystem::IsGroupResting(std::string_view group) const {
    return std::any_of(_restingGroups.begin(), _restingGroups.end(),
                       [&](const std::string& g) { return InputControlPath::EqualsIgnoreCase(g, group); });
}

// Only the change to blocked queues resets, so repeated calls add nothing. Unblocking queues
// nothing.
void InputSystem::SetBlocked(bool blocked) {
    if (_blocked == blocked) return;
    _blocked = blocked;
    if (blocked) {
        for (InputDevice* device : _devices)
            QueueReset(*device);
    }
}

// ---------------------------------------------------------------------------------
// Devices

InputDevice& InputSystem::AddDevice(std::string_view layout, std::string_view name, bool isVirtual) {
    std::string canonical = InputLayouts::Canonical(layout);
    if (canonical.empty())
        throw std::invalid_argument(fmt::format("No device layout is called '{}'", layout));
    std::string unique = name.empty() ? canonical : std::string(name);
    auto taken = [&](const std::string& candidate) {
        return std::any_of(_devices.begin(), _devices.end(),
                           [&](InputDevice* d) { return d->name() == candidate; });
    };
    if (taken(unique)) {
        // Numbers are added to the original name, so a third "Gamepad" becomes "Gamepad2" and not
        // "Gamepad12".
        std::string base = unique;
        for (int n = 1; taken(unique); ++n)
            unique = fmt::format("{}{}", base, n);
    }
    std::unique_ptr<InputDevice> device(new InputDevice(_nextDeviceId++, canonical, unique, isVirtual));
    InputLayouts::Build(canonical, *device);
    // QueueTouch takes an empty slot list to mean that the device is not a touch screen.
    if (canonical == "Touchscreen") device->_touches.resize(InputDevice::kTouchCount);
    InputDevice& result = *device;
    _owned.push_back(std::move(device));
    _devices.push_back(&result);
    ++_deviceVersion;
    return result;
}

// Removal goes through the queue: the device stays in _devices, and events queued ahead of the
// removal still reach it. A second call before then does nothing.
void InputSystem::RemoveDevice(InputDevice& device) {
    if (device._removalQueued) return;
    if (std::find(_devices.begin(), _devices.end(), &device) == _devices.end()) return;
    device._removalQueued = true;
    QueuedEvent event;
    event.kind = QueuedEvent::Kind::Remove;
    event.device = device.id();
    _queue.push_back(std::move(event));
}

InputDevice* InputSystem::GetDevice(std::string_view layout) const {
    for (InputDevice* device : _devices) {
        if (device->IsLayout(layout)) return device;
    }
    return nullptr;
}

InputDevice* InputSystem::FindDevice(int id) const {
    for (InputDevice* device : _devices) {
        if (device->id() == id) return device;
    }
    return nullptr;
}

std::vector<InputControl*> InputSystem::FindControls(std::string_view path) const {
    std::vector<InputControl*> found;
    auto parsed = InputControlPath::Parse(path);
    if (!parsed) return found;
    for (InputDevice* device : _devices)
        InputControlPath::FindControls(*parsed, *device, found);
    return found;
}

// With several matches, the device added first wins.
InputControl* InputSystem::FindControl(std::string_view path) const {
    auto found = FindControls(path);
    return found.empty() ? nullptr : found.front();
}

// Users of one layout share one virtual device, counted in _virtualUsers. Each successful call
// needs one ReleaseVirtualDevice, and the last release queues the removal.
InputDevice* InputSystem::AcquireVirtualDevice(std::string_view layout) {
    std::string canonical = InputLayouts::Canonical(layout);
    if (canonical.empty()) {
        Log::Warning(
            fmt::format("No device layout is called '{}'; no virtual device is made for it", layout));
        return nullptr;
    }
    for (InputDevice* device : _devices) {
        if (device->isVirtual() && device->_virtualUsers > 0 && device->layout() == canonical) {
            ++device->_virtualUsers;
            return device;
        }
        if (device->isVirtual() && device->_removalQueued && device->layout() == canonical) {
            // Released and taken again before the removal ran: keep it.
            device->_removalQueued = false;
            device->_virtualUsers = 1;
            return device;
        }
    }
    InputDevice& device = AddDevice(canonical, "OnScreen" + canonical, true);
    device._virtualUsers = 1;
    return &device;
}

void InputSystem::ReleaseVirtualDevice(InputDevice& device) {
    // Ignores a release that has no matching acquire.
    if (device._virtualUsers <= 0) return;
    if (--device._virtualUsers == 0) RemoveDevice(device);
}

// ---------------------------------------------------------------------------------
// Device state

void InputSystem::Queue(InputControl& control, const InputValue& value, bool add, double time) {
    QueuedEvent event;
    event.device = control.device().id();
    event.time = time;
    std::vector<InputControl::Write> writes;
    // One value may expand into writes to several controls. They travel in one event, so actions
    // are evaluated after x and y have both changed, not in between.
    if (!control.CollectWrites(value, add, writes)) {
        Log::Warning(fmt::format("Input control '{}' cannot be written", control.path()));
        return;
    }
    for (auto& w : writes)
        event.writes.push_back({w.control, w.value, w.add});
    _queue.push_back(std::move(event));
}

void InputSystem::QueueValue(InputControl& control, float value, double time) {
    Queue(control, InputValue::Float(value), false, time);
}

void InputSystem::QueueValue(InputControl& control, Vector2 value, double time) {
    Queue(control, InputValue::Vector(value), false, time);
}

// A control that is not two-dimensional takes the x part alone.
void InputSystem::QueueDelta(InputControl& control, Vector2 delta, double time) {
    Queue(control, control.dimensions() == 2 ? InputValue::Vector(delta) : InputValue::Float(delta.x), true,
          time);
}

// Slots are updated at once, while the controls change when the event is processed. Later calls
// can therefore compute deltas from the last queued position. Finger ids must not be negative,
// since a negative id marks a free slot.
void InputSystem::QueueTouch(InputDevice& screen, int64_t finger, TouchPhase phase, Vector2 position,
                             double time) {
    if (screen._touches.empty()) {
        Log::Warning(fmt::format("Device '{}' is not a touch screen", screen.name()));
        return;
    }
    auto& touches = screen._touches;
    int slot = -1;
    for (int i = 0; i < static_cast<int>(touches.size()); ++i) {
        if (touches[i].finger == finger) slot = i;
    }
    if (phase == TouchPhase::Began && slot < 0) {
        for (int i = 0; i < static_cast<int>(touches.size()) && slot < 0; ++i) {
            if (touches[i].finger < 0) slot = i;
        }
        if (slot < 0) return; // more fingers than slots: the extra ones are not tracked
        touches[slot].finger = finger;
        touches[slot].touchId = screen._nextTouchId++;
        touches[slot].position = position;
    }
    // Moves and ends of a finger that never got a slot are dropped.
    if (slot < 0) return;

    QueuedEvent event;
    event.device = screen.id();
    event.time = time;
    auto write = [&](std::string_view path, const InputValue& value, bool add) {
        std::vector<InputControl::Write> writes;
        screen.GetControl(path).CollectWrites(value, add, writes);
        for (auto& w : writes)
            event.writes.push_back({w.control, w.value, w.add});
    };
    auto& touch = touches[slot];
    bool began = phase == TouchPhase::Began;
    bool ended = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    Vector2 delta = began ? Vector2() : position - touch.position;
    touch.position = position;
    // A finger becomes primary only when it goes down while there is no primary. When the primary
    // lifts, fingers already down are not promoted; the next one to go down takes the role.
    if (began && screen._primaryTouch < 0) screen._primaryTouch = slot;
    bool primary = screen._primaryTouch == slot;

    auto writeTouch = [&](const std::string& prefix) {
        write(prefix + "/press", InputValue::Float(ended ? 0.0f : 1.0f), false);
        write(prefix + "/position", InputValue::Vector(position), false);
        // The first write replaces whatever an earlier touch left in the slot; later ones add up.
        // Moving from 10 to 14 to 17 within one frame adds 4 and 3, giving 7.
        write(prefix + "/delta", InputValue::Vector(delta), !began);
        write(prefix + "/touchId", InputValue::Float(static_cast<float>(touch.touchId)), false);
        if (began) write(prefix + "/startPosition", InputValue::Vector(position), false);
    };
    writeTouch(fmt::format("touch{}", slot));
    if (primary) {
        writeTouch("primaryTouch");
        // The screen's own press, position and delta follow the primary finger, so press drops to
        // 0 when it lifts even if others are still down.
        write("press", InputValue::Float(ended ? 0.0f : 1.0f), false);
        write("position", InputValue::Vector(position), false);
        write("delta", InputValue::Vector(delta), !began);
    }
    if (ended) {
        // The slot is free before the release has been processed. A new finger may reuse it at
        // once, because its events come later in the queue.
        touch.finger = -1;
        if (primary) screen._primaryTouch = -1;
    }
    _queue.push_back(std::move(event));
}

// Being queued, the reset runs after state already waiting in the queue and before state queued
// later.
void InputSystem::QueueReset(InputDevice& device, double time) {
    QueuedEvent event;
    event.kind = QueuedEvent::Kind::Reset;
    event.device = device.id();
    event.time = time;
    _queue.push_back(std::move(event));
}

// ---------------------------------------------------------------------------------
// The input phase

void InputSystem::Register(InputAction& action) {
    // The set rejects duplicates, while the vector keeps the order in which actions are evaluated.
    if (_registered.insert(&action).second) _actions.push_back(&action);
}

void InputSystem::Unregister(InputAction& action) {
    if (_registered.erase(&action) == 0) return;
    std::erase(_actions, &action);
}

// A negative time means "now". Others are held between the last poll and this one: with polls at
// 10.0 and 10.016, a stamp of 9.9 becomes 10.0.
double InputSystem::Stamp(double time) const {
    if (time < 0) return _now;
    return std::clamp(time, _lastPoll, _now);
}

void InputSystem::OnInput() {
    // Never earlier than the last poll, as std::clamp in Stamp needs its bounds in order.
    _now = std::max(Time::realtimeAsDouble(), _lastPoll);
    if (_backend) _backend->Poll(*this);
    ResolveStale(_now);

    // Actions enabled since the last phase report what is already held, before any new state.
    std::vector<InputAction*> snapshot = _actions;
    for (InputAction* action : snapshot) {
        if (!IsRegistered(action) || !action->_pendingInitialCheck) continue;
        // Cleared before the call, so a check requested during Evaluate is kept for the next
        // phase.
        action->_pendingInitialCheck = false;
        action->Evaluate(_now);
    }

    // Deltas go back to zero this frame unless something writes them again.
    for (InputDevice* device : _devices) {
        for (InputControl* control : device->_resetting)
            control->_pendingReset = true;
    }

    std::deque<QueuedEvent> events;
    // Events queued by callbacks during this phase land in the emptied _queue and wait for the
    // next one, which also keeps the loop below from walking a container that grows.
    events.swap(_queue);
    if (_blocked) {
        // The resets queued when the block began still run; new state waits for nobody.
        std::erase_if(events, [](const QueuedEvent& e) { return e.kind == QueuedEvent::Kind::State; });
    }
    for (QueuedEvent& event : events)
        Process(event);

    // Walks a copy, because a callback run by EvaluateDevice may add a device. Removal is queued,
    // so the copied pointers stay valid.
    for (InputDevice* device : std::vector<InputDevice*>(_devices)) {
        bool changed = false;
        for (InputControl* control : device->_resetting) {
            // Still pending means that no event wrote this control in this phase.
            if (!control->_pendingReset) continue;
            control->_pendingReset = false;
            if (control->_state != 0) {
                control->_state = 0;
                changed = true;
            }
        }
        if (changed) EvaluateDevice(*device, _now);
    }

    snapshot = _actions;
    for (InputAction* action : snapshot) {
        if (IsRegistered(action)) action->CheckTimeouts(_now);
    }
    WakeGroups();
    // Moved forward only now, since Stamp needs the previous poll's time while events are
    // processed.
    _lastPoll = _now;
    // Devices removed in this phase are destroyed here, after the last loop that could still refer
    // to them.
    _graveyard.clear();
}

void InputSystem::Process(QueuedEvent& event) {
    InputDevice* device = FindDevice(event.device);
    if (!device) return;
    double time = Stamp(event.time);
    // Actions whose bindings changed bind now, so that they see this event as a change.
    ResolveStale(time);
    switch (event.kind) {
    case QueuedEvent::Kind::State: {
        bool changed = false;
        for (const Write& w : event.writes) {
            InputControl& control = *device->_controls[w.control];
            // The first write of a frame replaces last frame's delta and later ones add to it:
            // with 5 left over, adding 3 and then 4 gives 3 and then 7.
            float value = w.add && !control._pendingReset ? control._state + w.value : w.value;
            control._pendingReset = false;
            if (value != control._state) {
                control._state = value;
                changed = true;
            }
        }
        if (changed) EvaluateDevice(*device, time);
        return;
    }
    case QueuedEvent::Kind::Reset: {
        bool changed = false;
        for (auto& control : device->_controls) {
            // Controls that are not stored have no state of their own to reset, and integers keep
            // their value.
            if (!control->isStored() || control->_type == InputControlType::Integer) continue;
            // Positions stay where they are; everything that can be held goes back to rest.
            InputControl* parent = control->_parent;
            // The stored parts of a position are its children, so the name to test is the
            // parent's.
            bool isPosition = parent && (parent->_name == "position" || parent->_name == "startPosition");
            if (isPosition || control->_state == 0) continue;
            control->_state = 0;
            changed = true;
        }
        if (changed) EvaluateDevice(*device, time);
        return;
    }
    case QueuedEvent::Kind::Remove: {
        if (!device->_removalQueued) return; // taken again before its removal ran
        std::erase(_devices, device);
        auto owned = std::find_if(_owned.begin(), _owned.end(), [&](auto& d) { return d.get() == device; });
        if (owned != _owned.end()) {
            // Ownership moves to the graveyard instead of ending here, as actions may still point
            // at the device's controls until they bind again.
            _graveyard.push_back(std::move(*owned));
            _owned.erase(owned);
        }
        ++_deviceVersion;
        // Actions re-bind without the device; one it was driving settles on what is left.
        std::vector<InputAction*> snapshot = _actions;
        for (InputAction* action : snapshot) {
            if (IsRegistered(action)) action->Evaluate(time, true);
        }
        return;
    }
    }
}

void InputSystem::ResolveStale(double time) {
    std::vector<InputAction*> snapshot = _actions;
    for (InputAction* action : snapshot) {
        if (!IsRegistered(action) || !action->IsStale()) continue;
        // Must be read before Resolve, which can change _active; comparing the two shows whether
        // the driving control was lost.
        bool wasActive = action->_active >= 0;
        action->Resolve();
        // The control that drove it is gone (masked out, its device removed): settle now.
        if (wasActive && action->_active < 0) action->Evaluate(time, true);
    }
}

void InputSystem::EvaluateDevice(InputDevice& device, double time) {
    std::vector<InputAction*> snapshot = _actions;
    for (InputAction* action : snapshot) {
        if (!IsRegistered(action)) continue;
        // A stale action is evaluated whatever UsesDevice says, because its bindings are out of
        // date.
        if (action->IsStale() || action->UsesDevice(device.id())) action->Evaluate(time);
    }
}

} // namespace engine
