#pragma once

#include "engine/core/Vector.h"
#include "engine/core/World.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class InputAction;
class InputSystem;

// Where device state comes from (SDL in a window; nothing when headless). Poll runs at
// the start of every input phase and queues what happened since the last one.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void Poll(InputSystem& system) = 0;
};

struct InputSettings {
    // Actuation at which a button counts as pressed.
    float defaultPressPoint = InputControl::kDefaultPressPoint;
    // A pressed button is released below this fraction of its press point.
    float buttonReleaseThreshold = 0.75f;
    // Longest press that still counts as a tap, in seconds of real time.
    float defaultTapTime = 0.2f;
};

// The world's input: devices, their state, and the enabled actions. In the input
// phase (step 1 of the frame) it polls the backend, applies the queued device state in
// the order it was queued, updates the actions and raises their callbacks.
//
// State written with the Queue... calls (by a backend, an on-screen control or a test)
// takes effect at the next input phase, never in the middle of a frame.
class InputSystem : public WorldSystem {
public:
    explicit InputSystem(World& world);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The current world's input system (made on first use).
    static InputSystem& Current() { return World::Current().System<InputSystem>(); }

    int Order() const override { return -100; }
    void OnInput() override;

    void SetBackend(std::unique_ptr<InputBackend> backend);
    InputBackend* backend() const { return _backend.get(); }
    InputSettings& settings() { return _settings; }
    const InputSettings& settings() const { return _settings; }

    // Devices. A new device is at rest and bound at once; a removal takes effect at the
    // next input phase, after the state queued before it (actions it drove are canceled).
    // Throws std::invalid_argument for a layout the engine does not know.
    InputDevice& AddDevice(std::string_view layout, std::string_view name = {}, bool isVirtual = false);
    void RemoveDevice(InputDevice& device);
    const std::vector<InputDevice*>& devices() const { return _devices; }
    // The first device of the layout (or of a layout based on it), or null.
    InputDevice* GetDevice(std::string_view layout) const;
    InputDevice* FindDevice(int id) const;
    // The controls a control path names on the devices present.
    std::vector<InputControl*> FindControls(std::string_view path) const;
    InputControl* FindControl(std::string_view path) const;

    // Device state. `time` is the moment of the change on the real-time clock; a
    // negative time means "when it is applied".
    void QueueValue(InputControl& control, float value, double time = -1);
    void QueueValue(InputControl& control, Vector2 value, double time = -1);
    // Adds to a delta control (mouse motion, scroll) within the frame.
    void QueueDelta(InputControl& control, Vector2 delta, double time = -1);
    // A finger on a touch screen: it takes the first free touchN slot when it begins; the
    // first touch to begin while no touch is primary becomes the primary touch.
    void QueueTouch(InputDevice& touchscreen, int64_t finger, TouchPhase phase, Vector2 position,
                    double time = -1);
    // Every button, key and axis of the device back to rest (the window lost focus).
    void QueueReset(InputDevice& device, double time = -1);

    // Virtual devices for on-screen controls: one device per layout, shared by every
    // on-screen control that writes into that layout, removed after the last one
    // releases it. Returns null (with a warning) for an unknown layout.
    InputDevice* AcquireVirtualDevice(std::string_view layout);
    void ReleaseVirtualDevice(InputDevice& device);

    // Real time of the input phase running now (or of the last one).
    double now() const { return _now; }
    // Grows whenever a device is added or removed (or a binding group rests or wakes).
    int deviceVersion() const { return _deviceVersion; }

    // Bindings of a resting group bind to nothing until the group wakes (the mouse's
    // look and fire bindings rest while the pointer serves the interface). Groups are
    // matched without regard to case. A group rests at once but wakes at the end of the
    // next input phase, and its bindings start from the controls as they are then: a press
    // that comes with the wake-up (the click that captures the mouse again) is held, not
    // pressed, so it fires nothing until it is let go and pressed again.
    void SetGroupResting(std::string_view group, bool resting);
    bool IsGroupResting(std::string_view group) const;
    // While blocked (a modal prompt is open) the devices rest and new state is dropped,
    // so no action fires; what was held is let go when the block starts.
    void SetBlocked(bool blocked);
    bool blocked() const { return _blocked; }

private:
    friend class InputAction;

    struct Write {
        int control;
        float value;
        bool add;
    };
    struct QueuedEvent {
        enum class Kind { State, Remove, Reset } kind = Kind::State;
        int device = 0;
        double time = -1;
        std::vector<Write> writes;
    };

    void Register(InputAction& action);
    void Unregister(InputAction& action);
    bool IsRegistered(InputAction* action) const { return _registered.count(action) > 0; }
    void Queue(InputControl& control, const InputValue& value, bool add, double time);
    void Process(QueuedEvent& event);
    void ResolveStale(double time);
    void WakeGroups();
    void EvaluateDevice(InputDevice& device, double time);
    double Stamp(double time) const;

    World& _world;
    std::unique_ptr<InputBackend> _backend;
    InputSettings _settings;
    std::vector<std::unique_ptr<InputDevice>> _owned;
    std::vector<InputDevice*> _devices;
    std::vector<std::unique_ptr<InputDevice>> _graveyard;
    int _nextDeviceId = 1;
    int _deviceVersion = 0;
    std::vector<std::string> _restingGroups;
    std::vector<std::string> _wakingGroups; // resting until the end of the next input phase
    bool _blocked = false;
    std::deque<QueuedEvent> _queue;
    std::vector<InputAction*> _actions;
    std::unordered_set<InputAction*> _registered;
    double _now = 0;
    double _lastPoll = 0;
};

} // namespace engine
