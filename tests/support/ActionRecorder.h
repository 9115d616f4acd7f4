/*
 * Subscribes one shared lambda to an action's started, performed and canceled signals and turns
 * each callback into a stored snapshot. The three signals append to the same list, so entries keep
 * the order in which they were raised. Counts and trace strings are worked out from that list on
 * demand, and clearing it leaves the subscriptions in place.
 */
#pragma once

#include "engine/input/InputAction.h"
#include "engine/input/InputControl.h"

#include <fmt/format.h>
#include <string>
#include <vector>

namespace engine::testing {

// Records the started, performed and canceled callbacks of one action, with the
// value each reported. Declare it after the action it listens to.
class ActionRecorder {
public:
    struct Call {
        InputActionPhase phase;
        InputValue value; // processed, as ReadValue gives it
        // Path copied as text, so an entry can be read without the control; empty when the context
        // had none.
        std::string control;
        double time;
    };

    explicit ActionRecorder(InputAction& action) : _action(action) {
        auto record = [this](InputAction::CallbackContext& context) {
            // The raw read supplies the dimensions, which pick the type for the processed read;
            // that result then overwrites the raw numbers.
            InputValue value = context.ReadRawValue();
            if (value.dimensions == 2) {
                value.value = context.ReadValue<Vector2>();
            } else {
                // A float goes into x with y at 0, which is why ValueTrace prints x alone here.
                value.value = Vector2(context.ReadValue<float>(), 0);
            }
            _calls.push_back(
                {context.phase(), value, context.control() ? context.control()->path() : "", context.time()});
        };
        _started = _action.started.Add(record);
        _performed = _action.performed.Add(record);
        _canceled = _action.canceled.Add(record);
    }
    // The lambdas capture this, so they must be detached before the list goes away.
    ~ActionRecorder() {
        _action.started.Remove(_started);
        _action.performed.Remove(_performed);
        _action.canceled.Remove(_canceled);
    }
    // A copy would hold the same connections while the lambdas kept writing to the original.
    ActionRecorder(const ActionRecorder&) = delete;
    ActionRecorder& operator=(const ActionRecorder&) = delete;

    const std::vector<Call>& calls() const { return _calls; }
    // Needs at least one recorded call, since back() on an empty vector is undefined.
    const Call& last() const { return _calls.back(); }
    int Count(InputActionPhase phase) const {
        int n = 0;
        for (auto& call : _calls)
            n += call.phase == phase ? 1 : 0;
        return n;
    }
    // "started performed canceled": the phases in the order they were raised.
    std::string Trace() const {
        std::string text;
        for (auto& call : _calls) {
            if (!text.empty()) text += ' ';
            text += call.phase == InputActionPhase::Started     ? "started"
                    : call.phase == InputActionPhase::Performed ? "performed"
                                                                : "canceled";
        }
        return text;
    }
    // "performed(0.3) performed(0.6)": phases with the float (or x,y) value reported.
    std::string ValueTrace() const {
        std::string text;
        for (auto& call : _calls) {
            if (!text.empty()) text += ' ';
            const char* phase = call.phase == InputActionPhase::Started     ? "started"
                                : call.phase == InputActionPhase::Performed ? "performed"
                                                                            : "canceled";
            if (call.value.dimensions == 2) {
                // The g format drops trailing zeros, so (0.5, 1.0) reads "performed(0.5,1)".
                text += fmt::format("{}({:g},{:g})", phase, call.value.value.x, call.value.value.y);
            } else {
                text += fmt::format("{}({:g})", phase, call.value.value.x);
            }
        }
        return text;
    }
    void Clear() { _calls.clear(); }

private:
    InputAction& _action;
    Connection _started, _performed, _canceled;
    std::vector<Call> _calls;
};

} // namespace engine::testing
