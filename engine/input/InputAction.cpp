/*
 * Turns the values of device controls into the started, performed and canceled events of an
 * action. Bindings are kept as text beside a parsed form, and Resolve matches them against the
 * current devices to build the entries that are read. Evaluate refreshes those entries, then lets
 * RunInteraction handle taps and ResolveDefault pick the control that drives the action; both
 * report through Fire. Handlers may disable, re-resolve or destroy the action, so code that
 * continues after an event first checks the shared alive flag, the enabled flag and the generation
 * counter.
 */
#include "engine/input/InputAction.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine {

std::string_view ToString(InputActionType type) {
    switch (type) {
    case InputActionType::Value:
        return "Value";
    case InputActionType::Button:
        return "Button";
    case InputActionType::PassThrough:
        return "PassThrough";
    }
    // Reached only for a value outside the enum.
    return "Value";
}

std::string_view ToString(InputActionPhase phase) {
    switch (phase) {
    case InputActionPhase::Disabled:
        return "Disabled";
    case InputActionPhase::Waiting:
        return "Waiting";
    case InputActionPhase::Started:
        return "Started";
    case InputActionPhase::Performed:
        return "Performed";
    case InputActionPhase::Canceled:
        return "Canceled";
    }
    return "Disabled";
}

std::optional<InputActionType> ParseInputActionType(std::string_view text) {
    // Matching against ToString keeps both directions in step, but a new type must also be added
    // to this list or it will not parse.
    for (auto type : {InputActionType::Value, InputActionType::Button, InputActionType::PassThrough}) {
        if (InputControlPath::EqualsIgnoreCase(ToString(type), text)) return type;
    }
    return std::nullopt;
}

// Processors run on each call and leave the raw value untouched. The list is null when the event
// was raised without an entry, and the raw value is then returned as it is.
InputValue InputCallbackContext::ProcessedValue() const {
    return _processors ? InputProcessor::ApplyAll(*_processors, _raw) : _raw;
}

namespace {

// Ids count up from 1 within a process, so an action gets the same id in another run only if
// actions are created in the same order.
std::string NewId() {
    static uint64_t counter = 0;
    ++counter;
    return fmt::format("00000000-0000-4000-8000-{:012x}", counter);
}

// Decides the shape of the rest value, vector or float, when no entry is there to supply one.
bool IsVectorType(std::string_view type) {
    return InputControlPath::EqualsIgnoreCase(type, "Vector2") ||
           InputControlPath::EqualsIgnoreCase(type, "Stick") ||
           InputControlPath::EqualsIgnoreCase(type, "Dpad");
}

} // namespace

// ---------------------------------------------------------------------------------
// Construction and bindings

InputAction::InputAction(std::string name, InputActionType type, std::string_view binding,
                         std::string_view interactions, std::string_view processors,
                         std::string expectedControlType)
    : _name(std::move(name)), _id(NewId()), _type(type), _expectedControlType(std::move(expectedControlType)),
      _processorText(processors), _interactionText(interactions),
      _initialStateCheck(type == InputActionType::Value) {
    std::string context = fmt::format("action '{}'", _name);
    _actionProcessors = InputProcessor::ParseList(_processorText, context);
    _actionInteraction = InputInteraction::ParseList(_interactionText, context);
    if (!binding.empty()) AddBinding(binding);
}

// Functions further up the stack may hold their own copy of _alive while a handler destroys the
// action. Clearing the shared flag is how they learn not to touch members any more.
InputAction::~InputAction() {
    *_alive = false;
    if (_system) _system->Unregister(*this);
}

// _bindings and _parsed are parallel arrays, so both must grow at the same index before
// ParseBinding reads them.
int InputAction::Insert(int at, InputBinding binding) {
    binding.action = _name;
    _bindings.insert(_bindings.begin() + at, std::move(binding));
    _parsed.insert(_parsed.begin() + at, Parsed{});
    static int64_t looseOrder = 0;
    // The order records when a binding was created, not where it stands: a part inserted in the
    // middle of the list still gets the newest number. Actions in a map draw from the map's
    // counter, the others share one static counter.
    _parsed[at].order = _map ? _map->_nextBindingOrder++ : looseOrder++;
    ParseBinding(at);
    MarkDirty();
    return at;
}

std::string InputAction::Describe(int index) const {
    const InputBinding& b = _bindings[index];
    if (b.isComposite) {
        if (b.name.empty()) return fmt::format("composite binding of action '{}'", _name);
        return fmt::format("composite '{}' of action '{}'", b.name, _name);
    }
    if (b.isPartOfComposite) return fmt::format("part '{}' ('{}') of action '{}'", b.name, b.path, _name);
    return fmt::format("binding '{}' of action '{}'", b.path, _name);
}

// Can be run again after the text of a binding changes, since every parsed field is overwritten or
// reset. A part looks up its index in its composite, so the composite must be parsed before its
// parts.
void InputAction::ParseBinding(int index) {
    const InputBinding& b = _bindings[index];
    Parsed& p = _parsed[index];
    std::string context = Describe(index);
    p.processors = InputProcessor::ParseList(b.processors, context);
    p.interaction = InputInteraction::ParseList(b.interactions, context);
    p.composite.reset();
    p.partIndex = -1;
    if (b.isComposite) {
        p.composite = InputComposite::Parse(b.path, context);
        return;
    }
    if (!b.path.empty()) {
        // A bad path only causes a warning here and the binding stays in the list. When Resolve
        // cannot parse the path, it simply finds no controls for it.
        if (auto why = InputControlPath::Validate(b.path)) {
            Log::Warning(
                fmt::format("Input binding '{}' of action '{}' is ignored: {}", b.path, _name, *why));
        }
    }
    if (b.isPartOfComposite) {
        // Walks back over sibling parts to the composite that owns them. For a composite at 2 with
        // parts at 3 and 4, a new part at 5 passes 4 and 3 and stops at 2.
        int owner = index - 1;
        while (owner >= 0 && _bindings[owner].isPartOfComposite)
            --owner;
        if (owner < 0 || !_bindings[owner].isComposite) {
            Log::Warning(fmt::format("The {} follows no composite and is ignored", context));
        } else if (_parsed[owner].composite) {
            // A partIndex left at -1 makes Resolve skip the part. If the composite itself did not
            // parse, the index stays -1 without a further warning here.
            p.partIndex = _parsed[owner].composite->PartIndex(b.name);
            if (p.partIndex < 0) {
                Log::Warning(
                    fmt::format("The {} is ignored: its composite has no part '{}'", context, b.name));
            }
        }
    }
}

InputAction::BindingSyntax InputAction::AddBinding(std::string_view path, std::string_view interactions,
                                                   std::string_view processors, std::string_view groups) {
    InputBinding binding;
    binding.path = std::string(path);
    binding.interactions = std::string(interactions);
    binding.processors = std::string(processors);
    binding.groups = std::string(groups);
    return AddBinding(binding);
}

InputAction::BindingSyntax InputAction::AddBinding(const InputBinding& binding) {
    return BindingSyntax(*this, Insert(static_cast<int>(_bindings.size()), binding));
}

InputAction::CompositeSyntax InputAction::AddCompositeBinding(std::string_view composite,
                                                              std::string_view interactions,
                                                              std::string_view processors) {
    InputBinding binding;
    binding.path = std::string(composite);
    binding.isComposite = true;
    binding.interactions = std::string(interactions);
    binding.processors = std::string(processors);
    return CompositeSyntax(*this, Insert(static_cast<int>(_bindings.size()), binding));
}

// Groups matter only to the masks tested while resolving, so nothing needs to be parsed again.
InputAction::BindingSyntax& InputAction::BindingSyntax::WithGroups(std::string_view groups) {
    _action->_bindings[_index].groups = std::string(groups);
    _action->MarkDirty();
    return *this;
}

// The new text must be parsed again, and the action marked dirty as well, because resolved entries
// hold their own combined copy of the processors.
InputAction::BindingSyntax& InputAction::BindingSyntax::WithProcessors(std::string_view processors) {
    _action->_bindings[_index].processors = std::string(processors);
    _action->ParseBinding(_index);
    _action->MarkDirty();
    return *this;
}

InputAction::BindingSyntax& InputAction::BindingSyntax::WithInteractions(std::string_view interactions) {
    _action->_bindings[_index].interactions = std::string(interactions);
    _action->ParseBinding(_index);
    _action->MarkDirty();
    return *this;
}

InputAction::BindingSyntax& InputAction::BindingSyntax::WithName(std::string_view name) {
    _action->_bindings[_index].name = std::string(name);
    return *this;
}

InputAction::CompositeSyntax& InputAction::CompositeSyntax::With(std::string_view part, std::string_view path,
                                                                 std::string_view groups,
                                                                 std::string_view processors) {
    InputBinding binding;
    binding.name = std::string(part);
    binding.path = std::string(path);
    binding.groups = std::string(groups);
    binding.processors = std::string(processors);
    binding.isPartOfComposite = true;
    // Parts must follow their composite without a gap, as ParseBinding and Resolve both depend on
    // that run. With the composite at 0 and parts at 1 and 2, the new part goes in at 3, ahead of
    // any later binding.
    int at = _index + 1;
    while (at < static_cast<int>(_action->_bindings.size()) && _action->_bindings[at].isPartOfComposite)
        ++at;
    _action->Insert(at, std::move(binding));
    return *this;
}

// ---------------------------------------------------------------------------------
// Enabling and binding to devices

void InputAction::Enable() {
    if (_enabled) return;
    _enabled = true;
    _phase = InputActionPhase::Waiting;
    _active = -1;
    _activeIsInteraction = false;
    // Without a world _system stays unset. The action then counts as enabled, but Evaluate and
    // CheckTimeouts return at once.
    if (!World::HasCurrent()) {
        Log::Warning(
            fmt::format("Input action '{}' was enabled with no world running and stays at rest", _name));
        return;
    }
    _system = &InputSystem::Current();
    _system->Register(*this);
    // Must be set before Resolve, which starts new entries from rest while the check is pending. A
    // stick already held then shows up as a change; without the check, entries start from the
    // current value and a held button raises nothing by itself.
    _pendingInitialCheck = _initialStateCheck;
    MarkDirty();
    Resolve();
}

void InputAction::Disable() {
    if (!_enabled) return;
    auto alive = _alive;
    // The cancel is raised while the entries still exist, so handlers can see the control and
    // value that drove the action.
    if (IsInProgress()) {
        Fire(InputActionPhase::Canceled, _active, Time::realtimeAsDouble());
        // The handler may have destroyed the action, so the local copy of the flag is tested
        // before any member.
        if (!*alive) return;
        if (!_enabled) return; // a handler disabled it already
    }
    _enabled = false;
    _phase = InputActionPhase::Disabled;
    _active = -1;
    _activeIsInteraction = false;
    _isPressed = false;
    _pendingInitialCheck = false;
    _entries.clear();
    _deviceIds.clear();
    // Tells an Evaluate or Fire still on the stack that its entry indices are no longer valid.
    ++_generation;
    if (_system) _system->Unregister(*this);
    _system = nullptr;
}

// An unset mask lets everything through, while set masks of the map and of its asset must both
// match. One resting group blocks the binding even if its other groups are in use.
bool InputAction::MaskAllows(const InputBinding& binding) const {
    if (_map && _map->bindingMask() && !_map->bindingMask()->Matches(binding)) return false;
    InputActionAsset* asset = _map ? _map->asset() : nullptr;
    if (asset && asset->bindingMask() && !asset->bindingMask()->Matches(binding)) return false;
    if (_system) {
        for (const std::string& group : binding.groupList())
            if (_system->IsGroupResting(group)) return false;
    }
    return true;
}

// Entries point at controls of particular devices, so a change in the device list calls for a new
// Resolve even when the bindings are the same.
bool InputAction::IsStale() const {
    return _dirty || (_system && _resolvedVersion != _system->deviceVersion());
}

// Rebuilds the entries from the bindings and devices, then carries over the state of those that
// existed before, so that a device change need not interrupt a held control.
void InputAction::Resolve() {
    std::vector<Entry> old = std::move(_entries);
    _entries.clear();
    _deviceIds.clear();
    ++_generation;
    _dirty = false;
    if (!_system) return;
    _resolvedVersion = _system->deviceVersion();

    std::vector<InputDevice*> devices = _system->devices();
    InputActionAsset* asset = _map ? _map->asset() : nullptr;
    if (asset && asset->devices()) {
        // The asset's list restricts the action to certain devices; a list that is set but empty
        // leaves none.
        const std::vector<int>& allowed = *asset->devices();
        std::erase_if(devices, [&](InputDevice* d) {
            return std::find(allowed.begin(), allowed.end(), d->id()) == allowed.end();
        });
    }
    auto find = [&](const std::string& path) {
        std::vector<InputControl*> found;
        auto parsed = InputControlPath::Parse(path);
        if (!parsed) return found;
        for (InputDevice* device : devices)
            InputControlPath::FindControls(*parsed, *device, found);
        // Controls without dimensions carry no value that could drive an action.
        std::erase_if(found, [](InputControl* c) { return c->dimensions() == 0; });
        return found;
    };
    auto processorsFor = [&](int index) {
        // The binding's processors run first and the action's after them. The list is shared, so
        // an event context that holds it is unaffected when the entries are rebuilt.
        auto list = std::make_shared<std::vector<InputProcessor>>(_parsed[index].processors);
        list->insert(list->end(), _actionProcessors.begin(), _actionProcessors.end());
        return std::shared_ptr<const std::vector<InputProcessor>>(std::move(list));
    };
    auto interactionFor = [&](int index) {
        // The action's interaction applies only where the binding names none; the two are not
        // combined.
        return _parsed[index].interaction.kind != InputInteraction::Kind::Default ? _parsed[index].interaction
                                                                                  : _actionInteraction;
    };

    const int count = static_cast<int>(_bindings.size());
    for (int i = 0; i < count; ++i) {
        const InputBinding& b = _bindings[i];
        if (b.isPartOfComposite) continue;
        if (b.isComposite) {
            if (!_parsed[i].composite) continue;
            Entry entry;
            entry.binding = i;
            entry.composite = _parsed[i].composite;
            for (int j = i + 1; j < count && _bindings[j].isPartOfComposite; ++j) {
                // Masks are tested on each part and not on the composite, which therefore stays in
                // use as long as one part passes and finds a control.
                if (_parsed[j].partIndex < 0 || !MaskAllows(_bindings[j])) continue;
                Part part{_parsed[j].partIndex, find(_bindings[j].path)};
                if (!part.controls.empty()) entry.parts.push_back(std::move(part));
            }
            if (entry.parts.empty()) continue;
            entry.processors = processorsFor(i);
            entry.interaction = interactionFor(i);
            _entries.push_back(std::move(entry));
            continue;
        }
        if (b.path.empty() || !MaskAllows(b)) continue;
        // Each matching control gets its own entry. A path that matches a control on two devices
        // gives two entries with the same binding index, told apart by their control.
        for (InputControl* control : find(b.path)) {
            Entry entry;
            entry.binding = i;
            entry.control = control;
            entry.processors = processorsFor(i);
            entry.interaction = interactionFor(i);
            _entries.push_back(std::move(entry));
        }
    }

    // Entries that stay keep their state; new ones start from the controls as they are
    // now (or from rest while an initial-state check is pending, so that it sees them).
    const Entry* oldActive = _active >= 0 && _active < static_cast<int>(old.size()) ? &old[_active] : nullptr;
    int newActive = -1;
    for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
        Entry& entry = _entries[i];
        // Composite entries have no control of their own, so for them the binding index alone
        // decides the match.
        auto same = [&](const Entry& o) { return o.binding == entry.binding && o.control == entry.control; };
        auto kept = std::find_if(old.begin(), old.end(), same);
        if (kept != old.end()) {
            entry.raw = kept->raw;
            entry.magnitude = kept->magnitude;
            entry.partControl = kept->partControl;
            entry.tap = kept->tap;
            entry.tapStart = kept->tapStart;
            entry.tapValue = kept->tapValue;
            if (oldActive && same(*oldActive)) newActive = i;
        } else {
            entry.raw = Compute(entry);
            if (_pendingInitialCheck) entry.raw.value = Vector2();
            entry.magnitude = entry.raw.Magnitude();
        }
        auto note = [&](InputControl* c) {
            if (std::find(_deviceIds.begin(), _deviceIds.end(), c->device().id()) == _deviceIds.end())
                _deviceIds.push_back(c->device().id());
        };
        if (entry.control) note(entry.control);
        for (Part& part : entry.parts) {
            for (InputControl* c : part.controls)
                note(c);
        }
    }
    // The phase is deliberately left alone. If the driving entry is gone, Evaluate notices and
    // forces a pass that hands the action to another control or cancels it.
    _active = newActive;
    if (newActive < 0) _activeIsInteraction = false;
}

bool InputAction::UsesDevice(int deviceId) const {
    return std::find(_deviceIds.begin(), _deviceIds.end(), deviceId) != _deviceIds.end();
}

// A part counts as strongly as its strongest control: two keys at 0 and 1 bound to one part give
// 1. partControl remembers the control pressed hardest and is kept when everything returns to
// rest, so a cancel can still name it.
InputValue InputAction::Compute(Entry& entry) const {
    if (entry.control) return entry.control->ReadValue();
    std::vector<float> magnitudes(entry.composite->partCount(), 0.0f);
    float strongest = -1;
    for (const Part& part : entry.parts) {
        for (InputControl* control : part.controls) {
            float m = control->magnitude();
            magnitudes[part.index] = std::max(magnitudes[part.index], m);
            if (m > strongest) {
                strongest = m;
                if (m > 0 || !entry.partControl) entry.partControl = control;
            }
        }
    }
    return entry.composite->Evaluate(magnitudes, PressPoint());
}

float InputAction::PressPoint() const {
    return _system ? _system->settings().defaultPressPoint : InputControl::kDefaultPressPoint;
}

// Releasing takes a lower value than pressing, so a trigger hovering near the press point does not
// flicker. A press point of 0.5 with a threshold of 0.75 releases below 0.375.
float InputAction::ReleasePoint() const {
    return PressPoint() * (_system ? _system->settings().buttonReleaseThreshold : 0.75f);
}

// ---------------------------------------------------------------------------------
// Updates

void InputAction::Evaluate(double time, bool force) {
    if (!_enabled || !_system) return;
    if (IsStale()) {
        bool wasActive = _active >= 0;
        Resolve();
        // The driving control has vanished, perhaps with no other value changed, so the pass below
        // must run anyway to move on or cancel.
        if (wasActive && _active < 0) force = true;
    }
    // All entries are refreshed before any event is raised, so handlers see the values of one
    // moment and not a mix of old and new.
    std::vector<int> changed;
    for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
        Entry& entry = _entries[i];
        InputValue now = Compute(entry);
        if (now.SameAs(entry.raw)) continue;
        entry.raw = now;
        entry.magnitude = now.Magnitude();
        changed.push_back(i);
    }
    if (changed.empty() && !force) return;
    UpdatePressed();

    auto alive = _alive;
    const int generation = _generation;
    // Once this fails, the indices in `changed` may point into a rebuilt list, or the action
    // itself may be gone.
    auto intact = [&] { return *alive && _enabled && generation == _generation; };
    for (int i : changed) {
        if (_entries[i].interaction.kind != InputInteraction::Kind::Default) {
            RunInteraction(i, time);
        } else if (_type == InputActionType::PassThrough) {
            // A pass-through action does not choose between controls: each changed entry is
            // performed on its own, including a return to rest.
            _active = i;
            _activeIsInteraction = false;
            _reported = _entries[i].raw;
            Fire(InputActionPhase::Performed, i, time);
        }
        if (!intact()) return;
    }
    if (_type != InputActionType::PassThrough) ResolveDefault(time);
}

void InputAction::ResolveDefault(double time) {
    // While a tap holds the action, bindings without an interaction cannot take it over.
    if (_activeIsInteraction && IsInProgress()) return;
    // The most actuated control drives the action; on a tie the one already driving it stays.
    float strongest = 0;
    for (const Entry& entry : _entries) {
        if (entry.interaction.kind == InputInteraction::Kind::Default)
            strongest = std::max(strongest, entry.magnitude);
    }
    int best = -1;
    if (strongest > 0) {
        // Exact comparison works because `strongest` was copied from one of these magnitudes. If
        // the current driver does not hold the maximum, the lowest index that does is taken.
        if (_active >= 0 && _entries[_active].interaction.kind == InputInteraction::Kind::Default &&
            _entries[_active].magnitude == strongest) {
            best = _active;
        } else {
            for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
                if (_entries[i].interaction.kind == InputInteraction::Kind::Default &&
                    _entries[i].magnitude == strongest) {
                    best = i;
                    break;
                }
            }
        }
    }
    const bool inProgress = IsInProgress();
    bool actuated;
    if (_type == InputActionType::Button) {
        // A button in progress is held to the lower release point, so with points of 0.5 and 0.375
        // a value of 0.4 keeps it going but does not start it.
        actuated = best >= 0 && strongest >= (inProgress ? ReleasePoint() : PressPoint());
    } else {
        actuated = best >= 0;
    }

    if (!inProgress && actuated) {
        _active = best;
        _activeIsInteraction = false;
        _reported = _entries[best].raw;
        // Started and Performed come in the same pass. If a Started handler disabled or
        // re-resolved the action, `best` is out of date and Performed is not sent.
        if (!Fire(InputActionPhase::Started, best, time)) return;
        Fire(InputActionPhase::Performed, best, time);
    } else if (inProgress && actuated) {
        // A change of driving control counts as movement even at an equal value. Only Value
        // actions are performed again for it; a button is performed once per press.
        bool moved = best != _active || !_entries[best].raw.SameAs(_reported);
        _active = best;
        _reported = _entries[best].raw;
        if (moved && _type == InputActionType::Value) Fire(InputActionPhase::Performed, best, time);
    } else if (inProgress && !actuated) {
        // _active can be -1 here when the driver disappeared in Resolve; Fire then reports a rest
        // value.
        if (Fire(InputActionPhase::Canceled, _active, time)) FinishPhase();
    }
}

// Steps the tap state of one entry: Idle to Pressed on a press, back to Idle on release, with
// WaitRelease for presses that can no longer become a tap. Negative interaction settings mean
// unset and fall back to the system's.
void InputAction::RunInteraction(int index, double time) {
    Entry& entry = _entries[index];
    const InputSettings& settings = _system->settings();
    float press = entry.interaction.pressPoint >= 0 ? entry.interaction.pressPoint : PressPoint();
    float release = press * settings.buttonReleaseThreshold;
    double duration = entry.interaction.duration >= 0 ? entry.interaction.duration : settings.defaultTapTime;
    switch (entry.tap) {
    case Entry::Tap::Idle:
        if (entry.magnitude < press) return;
        if (_type != InputActionType::PassThrough && IsInProgress()) {
            // Another binding drives the action: this press cannot become a tap.
            entry.tap = Entry::Tap::WaitRelease;
            return;
        }
        entry.tap = Entry::Tap::Pressed;
        entry.tapStart = time;
        entry.tapValue = entry.raw;
        _active = index;
        _activeIsInteraction = true;
        _reported = entry.raw;
        Fire(InputActionPhase::Started, index, time);
        return;
    case Entry::Tap::Pressed: {
        if (entry.magnitude >= release) return;
        // Reset before Fire, because a handler may rebuild _entries and leave the `entry`
        // reference dangling.
        entry.tap = Entry::Tap::Idle;
        // In a pass-through action another entry may have become the active one since the press;
        // this tap then ends silently.
        if (_active != index || !_activeIsInteraction) return;
        // The small margin absorbs rounding. With a duration of 0.2, a press at 10.0 released at
        // 10.15 is performed, and one released at 10.3 is canceled.
        bool inTime = time - entry.tapStart <= duration + 1e-6;
        if (Fire(inTime ? InputActionPhase::Performed : InputActionPhase::Canceled, index, time))
            FinishPhase();
        return;
    }
    case Entry::Tap::WaitRelease:
        if (entry.magnitude < release) entry.tap = Entry::Tap::Idle;
        return;
    }
}

// Evaluate runs interactions only for entries whose value changed, so a key held still would never
// end its tap there. This check ends it by time alone.
void InputAction::CheckTimeouts(double now) {
    if (!_enabled || !_system) return;
    for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
        Entry& entry = _entries[i];
        if (entry.tap != Entry::Tap::Pressed) continue;
        double duration =
            entry.interaction.duration >= 0 ? entry.interaction.duration : _system->settings().defaultTapTime;
        if (now - entry.tapStart <= duration + 1e-6) continue;
        // Held too long for a tap: it ends here, and the press must be released first.
        entry.tap = Entry::Tap::WaitRelease;
        if (_active != i || !_activeIsInteraction) continue;
        if (!Fire(InputActionPhase::Canceled, i, now)) return;
        FinishPhase();
        // A binding without an interaction may already be held, and with the tap gone it can take
        // the action now instead of waiting for its next change.
        if (_type != InputActionType::PassThrough) ResolveDefault(now);
        return;
    }
}

// Runs after the handlers of the closing event, so they still see the Performed or Canceled phase.
// Callers skip it when Fire returns false, since the state may then belong to a newer resolve.
void InputAction::FinishPhase() {
    if (_enabled) _phase = InputActionPhase::Waiting;
    _active = -1;
    _activeIsInteraction = false;
    _reported = InputValue();
}

// Records the phase and times, builds the context and calls the handlers. A false result means
// that a handler destroyed, disabled or re-resolved the action, and the caller must stop using its
// indices and entries.
bool InputAction::Fire(InputActionPhase phase, int index, double time) {
    auto alive = _alive;
    const int generation = _generation;
    _phase = phase;
    if (phase == InputActionPhase::Started) _startTime = time;
    if (phase == InputActionPhase::Performed) {
        _performedFrame = Time::frameCount();
        // Pass-through changes have no Started event, so each performed one counts as its own
        // start.
        if (_type == InputActionType::PassThrough) _startTime = time;
    }
    CallbackContext context;
    context._action = this;
    context._phase = phase;
    context._time = time;
    context._startTime = _startTime;
    context._pressPoint = PressPoint();
    if (index >= 0 && index < static_cast<int>(_entries.size())) {
        const Entry& entry = _entries[index];
        // For a composite this names the part's control that was pressed hardest.
        context._control = entry.control ? entry.control : entry.partControl;
        context._processors = entry.processors;
        context._raw = entry.raw;
        if (entry.interaction.kind == InputInteraction::Kind::Tap) {
            context._interaction = "Tap";
            // A tap is performed on release; it reports the value it was pressed with.
            if (phase == InputActionPhase::Performed) context._raw = entry.tapValue;
        }
    } else {
        // No entry drives the action any more, so the context carries a zero of the expected
        // shape, without a control or processors.
        context._raw =
            IsVectorType(_expectedControlType) ? InputValue::Vector(Vector2()) : InputValue::Float(0);
    }
    Event<CallbackContext&>& event = phase == InputActionPhase::Started
                                         ? started
                                         : (phase == InputActionPhase::Performed ? performed : canceled);
    event.Invoke(context);
    // The flag must be tested first: if the action was destroyed, reading _enabled or _generation
    // would touch freed memory.
    return *alive && _enabled && generation == _generation;
}

// Tracks the pressed state from all entries, whatever their interaction or the action's phase. A
// tap that has timed out therefore still counts as pressed until its control is released.
void InputAction::UpdatePressed() {
    float strongest = 0;
    for (const Entry& entry : _entries)
        strongest = std::max(strongest, entry.magnitude);
    if (!_isPressed && strongest >= PressPoint()) {
        _isPressed = true;
        _pressedFrame = Time::frameCount();
    } else if (_isPressed && strongest < ReleasePoint()) {
        _isPressed = false;
        _releasedFrame = Time::frameCount();
    }
}

// ---------------------------------------------------------------------------------
// Reading

bool InputAction::WasPressedThisFrame() const {
    // Comparing frame stamps needs no reset at the end of a frame, and a press and release within
    // one frame are both reported.
    return _pressedFrame == Time::frameCount();
}
bool InputAction::WasReleasedThisFrame() const {
    return _releasedFrame == Time::frameCount();
}
bool InputAction::WasPerformedThisFrame() const {
    return _performedFrame == Time::frameCount();
}

InputValue InputAction::CurrentValue() const {
    InputValue zero =
        IsVectorType(_expectedControlType) ? InputValue::Vector(Vector2()) : InputValue::Float(0);
    // At rest a zero is returned even if a control is slightly moved, such as a button action's
    // trigger below the press point.
    if (!IsInProgress() || _active < 0 || _active >= static_cast<int>(_entries.size())) return zero;
    const Entry& entry = _entries[_active];
    return entry.processors ? InputProcessor::ApplyAll(*entry.processors, entry.raw) : entry.raw;
}

InputControl* InputAction::activeControl() const {
    if (_active < 0 || _active >= static_cast<int>(_entries.size())) return nullptr;
    const Entry& entry = _entries[_active];
    return entry.control ? entry.control : entry.partControl;
}

// Lists what the last Resolve found, so it is empty once the action is disabled. A control matched
// by two bindings appears twice.
std::vector<InputControl*> InputAction::controls() const {
    std::vector<InputControl*> list;
    for (const Entry& entry : _entries) {
        if (entry.control) list.push_back(entry.control);
        for (const Part& part : entry.parts)
            list.insert(list.end(), part.controls.begin(), part.controls.end());
    }
    return list;
}

} // namespace engine
