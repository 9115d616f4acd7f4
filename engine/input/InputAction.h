#pragma once

#include "engine/core/Event.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputComposite.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputInteraction.h"
#include "engine/input/InputProcessor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputAction;
class InputActionMap;
class InputSystem;

enum class InputActionType {
    // Follows the most actuated of its controls; started and performed when it leaves
    // rest, performed again on every change of its value, canceled back at rest.
    Value,
    // Performed when a control is pressed (started just before), canceled when released.
    Button,
    // Performed on every change of every bound control, whichever it is; never started.
    PassThrough,
};

enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

std::string_view ToString(InputActionType type);
std::string_view ToString(InputActionPhase phase);
std::optional<InputActionType> ParseInputActionType(std::string_view text);

// What a started, performed or canceled callback is told. The control pointer is valid
// for the length of the callback.
class InputCallbackContext {
public:
    InputAction& action() const { return *_action; }
    InputActionPhase phase() const { return _phase; }
    bool started() const { return _phase == InputActionPhase::Started; }
    bool performed() const { return _phase == InputActionPhase::Performed; }
    bool canceled() const { return _phase == InputActionPhase::Canceled; }
    // The control that caused the callback (for a composite, the part control).
    InputControl* control() const { return _control; }
    // Real time of the change (Time::realtimeSinceStartup's clock), and when the action started.
    double time() const { return _time; }
    double startTime() const { return _startTime; }
    double duration() const { return _time - _startTime; }
    // "Tap" when an interaction drives the action, empty otherwise.
    std::string_view interaction() const { return _interaction; }

    // The value with the binding's and the action's processors applied.
    template <class T>
    T ReadValue() const {
        return ProcessedValue().As<T>();
    }
    bool ReadValueAsButton() const { return _raw.Magnitude() >= _pressPoint; }
    InputValue ReadRawValue() const { return _raw; }

private:
    friend class InputAction;
    InputValue ProcessedValue() const;

    InputAction* _action = nullptr;
    InputActionPhase _phase = InputActionPhase::Waiting;
    InputControl* _control = nullptr;
    double _time = 0;
    double _startTime = 0;
    std::string_view _interaction;
    InputValue _raw;
    float _pressPoint = InputControl::kDefaultPressPoint;
    std::shared_ptr<const std::vector<InputProcessor>> _processors;
};

// A named input action with bindings to device controls. It can stand on its own
// or belong to an action map (and its asset). While enabled, the world's InputSystem
// updates it in the input phase of every frame and raises its callbacks there.
class InputAction {
public:
    using CallbackContext = InputCallbackContext;

    explicit InputAction(std::string name = {}, InputActionType type = InputActionType::Value,
                         std::string_view binding = {}, std::string_view interactions = {},
                         std::string_view processors = {}, std::string expectedControlType = {});
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return _name; }
    InputActionType type() const { return _type; }
    const std::string& id() const { return _id; }
    void SetId(std::string id) { _id = std::move(id); }
    // "Vector2", "Axis", "Button", or empty for any; what the value is expected to be.
    const std::string& expectedControlType() const { return _expectedControlType; }
    void SetExpectedControlType(std::string type) { _expectedControlType = std::move(type); }
    const std::string& processors() const { return _processorText; }
    const std::string& interactions() const { return _interactionText; }
    // Whether enabling reports the controls' current state at the next input phase
    // (a key already held when the action is enabled) instead of waiting for a change.
    bool initialStateCheck() const { return _initialStateCheck; }
    void SetInitialStateCheck(bool value) { _initialStateCheck = value; }
    InputActionMap* actionMap() const { return _map; }

    // Bindings, composites followed by their parts.
    const std::vector<InputBinding>& bindings() const { return _bindings; }

    class BindingSyntax {
    public:
        BindingSyntax& WithGroups(std::string_view groups);
        BindingSyntax& WithProcessors(std::string_view processors);
        BindingSyntax& WithInteractions(std::string_view interactions);
        BindingSyntax& WithName(std::string_view name);
        int index() const { return _index; }

    private:
        friend class InputAction;
        BindingSyntax(InputAction& action, int index) : _action(&action), _index(index) {}
        InputAction* _action;
        int _index;
    };
    class CompositeSyntax {
    public:
        // Adds the part `part` bound to `path` after the composite's earlier parts.
        CompositeSyntax& With(std::string_view part, std::string_view path, std::string_view groups = {},
                              std::string_view processors = {});
        int index() const { return _index; }

    private:
        friend class InputAction;
        CompositeSyntax(InputAction& action, int index) : _action(&action), _index(index) {}
        InputAction* _action;
        int _index;
    };

    // Bindings may be added at any time, also while enabled (the action binds them at
    // its next update). An unknown control path is logged as a warning and binds to nothing.
    BindingSyntax AddBinding(std::string_view path, std::string_view interactions = {},
                             std::string_view processors = {}, std::string_view groups = {});
    BindingSyntax AddBinding(const InputBinding& binding);
    CompositeSyntax AddCompositeBinding(std::string_view composite, std::string_view interactions = {},
                                        std::string_view processors = {});

    void Enable();
    // Cancels an action in progress (its canceled callback runs) and stops updating it.
    void Disable();
    bool enabled() const { return _enabled; }

    InputActionPhase phase() const { return _phase; }
    // Started or performed, and not finished yet.
    bool IsInProgress() const {
        return _phase == InputActionPhase::Started || _phase == InputActionPhase::Performed;
    }
    // The most actuated bound control is at or past the press point.
    bool IsPressed() const { return _isPressed; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    bool WasPerformedThisFrame() const;

    // The current value with processors applied: the driving control's while the action
    // is in progress (a pass-through action: the control that changed last), zero otherwise.
    template <class T>
    T ReadValue() const {
        return CurrentValue().As<T>();
    }
    bool ReadValueAsButton() const { return IsPressed(); }
    // The control driving the action, or null.
    InputControl* activeControl() const;
    // Every control the bindings resolve to on the devices present.
    std::vector<InputControl*> controls() const;

    Event<CallbackContext&> started;
    Event<CallbackContext&> performed;
    Event<CallbackContext&> canceled;

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputSystem;

    struct Part {
        int index; // part index of the composite
        std::vector<InputControl*> controls;
    };
    struct Entry {
        int binding = -1;
        InputControl* control = nullptr; // a plain binding's control
        std::optional<InputComposite> composite;
        std::vector<Part> parts;
        InputControl* partControl = nullptr; // the composite part that changed last
        std::shared_ptr<const std::vector<InputProcessor>> processors;
        InputInteraction interaction;
        InputValue raw;
        float magnitude = 0;
        enum class Tap { Idle, Pressed, WaitRelease } tap = Tap::Idle;
        double tapStart = 0;
        InputValue tapValue;
    };
    struct Parsed {
        std::vector<InputProcessor> processors;
        InputInteraction interaction;
        std::optional<InputComposite> composite;
        int partIndex = -1;
        int64_t order = 0;
    };

    int Insert(int at, InputBinding binding);
    void ParseBinding(int index);
    std::string Describe(int binding) const;
    bool MaskAllows(const InputBinding& binding) const;
    void MarkDirty() { _dirty = true; }
    bool IsStale() const;
    // Binds the bindings to the devices present, keeping the state of entries that stay.
    void Resolve();
    InputValue Compute(Entry& entry) const;
    // Re-reads the controls and raises what changed. `force` re-checks the phase even when
    // no control changed (a control went away).
    void Evaluate(double time, bool force = false);
    void CheckTimeouts(double now);
    void RunInteraction(int entry, double time);
    void ResolveDefault(double time);
    void FinishPhase();
    // Raises `phase` for `entry`; false when the action was disabled or destroyed meanwhile.
    bool Fire(InputActionPhase phase, int entry, double time);
    void UpdatePressed();
    bool UsesDevice(int deviceId) const;
    void Detach() { _system = nullptr; }
    InputValue CurrentValue() const;
    float PressPoint() const;
    float ReleasePoint() const;

    std::string _name;
    std::string _id;
    InputActionType _type;
    std::string _expectedControlType;
    std::string _processorText;
    std::string _interactionText;
    bool _initialStateCheck;
    InputActionMap* _map = nullptr;

    std::vector<InputBinding> _bindings;
    std::vector<Parsed> _parsed;
    std::vector<InputProcessor> _actionProcessors;
    InputInteraction _actionInteraction;

    std::vector<Entry> _entries;
    std::vector<int> _deviceIds;
    InputSystem* _system = nullptr;
    int _resolvedVersion = -1;
    bool _dirty = true;
    // Grows whenever the entries are rebuilt or the action is disabled, so that an
    // update interrupted by a callback knows its entry indices no longer hold.
    int _generation = 0;

    bool _enabled = false;
    bool _pendingInitialCheck = false;
    InputActionPhase _phase = InputActionPhase::Disabled;
    int _active = -1;
    bool _activeIsInteraction = false;
    InputValue _reported;
    double _startTime = 0;
    bool _isPressed = false;
    int _pressedFrame = -1;
    int _releasedFrame = -1;
    int _performedFrame = -1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

using CallbackContext = InputCallbackContext;

} // namespace engine
