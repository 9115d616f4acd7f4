/*
 * Feeds input functions into the axes that owner components expose. SynchronizeControllers
 * collects the axes and pairs each with a controller by name, and Update then applies every
 * controller's input once per frame. The axis pointers belong to the owners, so synchronize again
 * after adding or removing an owner. The default provider is asked only when a new controller is
 * made, so it must be installed before that.
 */
#include "engine/camera/InputAxisController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Static.h"
#include "engine/core/Time.h"

#include <cmath>

namespace engine {
namespace {
Static<InputAxisController::InputProvider> defaultProvider;
}

void InputAxisController::SetDefaultInputProvider(InputProvider provider) {
    defaultProvider = std::move(provider);
}

InputAxisController::Controller* InputAxisController::GetController(std::string_view axisName) {
    for (Controller& c : _controllers) {
        if (c.name == axisName) return &c;
    }
    return nullptr;
}

bool InputAxisController::SetInput(std::string_view axisName, std::function<float()> input) {
    Controller* controller = GetController(axisName);
    if (!controller) return false;
    controller->input = std::move(input);
    return true;
}

void InputAxisController::SynchronizeControllers() {
    std::vector<IInputAxisOwner*> owners;
    if (scanRecursively)
        GetComponentsInChildren(owners, true);
    else
        GetComponents(owners);
    std::vector<AxisDescriptor> axes;
    for (IInputAxisOwner* owner : owners)
        owner->GetInputAxes(axes);
    std::vector<Controller> next;
    for (const AxisDescriptor& axis : axes) {
        // Searches the old list, which stays in place until the end, so axes sharing a name copy
        // the same settings.
        Controller* existing = GetController(axis.name);
        Controller c = existing ? *existing : Controller{};
        if (!existing) {
            c.name = axis.name;
            c.hint = axis.hint;
            if (defaultProvider.get()) c.input = defaultProvider.get()(axis.name, axis.hint);
        }
        c.axis = axis.axis;
        next.push_back(std::move(c));
    }
    // Pointers handed out earlier by GetController are invalid from here on.
    _controllers = std::move(next);
}

void InputAxisController::Update() {
    UpdateControllers(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void InputAxisController::UpdateControllers(float deltaTime) {
    for (Controller& c : _controllers) {
        if (!c.enabled || !c.axis || !c.input) continue;
        float input = c.input();
        if (!std::isfinite(input)) continue;
        InputAxis& axis = *c.axis;
        if (axis.restrictions & InputAxis::Momentary) {
            // Runs for zero input too, so a released switch falls back instead of keeping its last
            // value.
            axis.value = axis.ClampValue(input * c.gain);
            continue;
        }
        // Zero counts as no input and must not restart the recentering wait.
        if (input == 0) continue;
        axis.CancelRecentering();
        // With input 2, gain 3 and a deltaTime of 0.5 the axis moves by 3, or by 6 with
        // cancelDeltaTime.
        float delta = input * c.gain * (c.cancelDeltaTime ? 1.0f : deltaTime);
        axis.value = axis.ClampValue(axis.value + delta);
    }
}

} // namespace engine
