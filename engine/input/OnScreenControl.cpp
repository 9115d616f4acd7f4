/*
 * Ties a widget's lifetime to one control on a shared virtual device. Bind parses the path,
 * acquires the device for its layout and picks the control; Unbind undoes this. The Send methods
 * queue values on the system that Bind stored and do nothing while no control is bound. A non-null
 * _device means one acquisition is outstanding, which keeps acquire and release paired.
 */
#include "engine/input/OnScreenControl.h"

#include "engine/core/Log.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputLayout.h"
#include "engine/input/InputSystem.h"

#include <fmt/format.h>

namespace engine {

void OnScreenControl::SetControlPath(std::string path) {
    if (path == _controlPath) return;
    // Lets go of the old control before the path changes. While disabled, the new path is only
    // stored and OnEnable binds it later.
    Unbind();
    _controlPath = std::move(path);
    if (isActiveAndEnabled()) Bind();
}

void OnScreenControl::OnEnable() {
    Bind();
}

void OnScreenControl::OnDisable() {
    Unbind();
}

void OnScreenControl::Bind() {
    if (_device || _controlPath.empty()) return;
    std::string error;
    auto parsed = InputControlPath::Parse(_controlPath, &error);
    // One exact layout is needed, since a virtual device is created from it; a wildcard names
    // none.
    if (!parsed || parsed->layout.empty() || parsed->layout.find('*') != std::string::npos ||
        parsed->controls.empty()) {
        Log::Warning(fmt::format(
            "On-screen control '{}' needs a control path of the form '<Layout>/control', not '{}'",
            gameObject().name(), _controlPath));
        return;
    }
    if (!InputLayouts::Exists(parsed->layout)) {
        Log::Warning(fmt::format("On-screen control '{}' names an unknown device layout in '{}'",
                                 gameObject().name(), _controlPath));
        return;
    }
    _system = &InputSystem::Current();
    _device = _system->AcquireVirtualDevice(parsed->layout);
    if (!_device) return;
    std::vector<InputControl*> found;
    InputControlPath::FindControls(*parsed, *_device, found);
    if (found.empty()) {
        Log::Warning(fmt::format("On-screen control '{}' names an unknown control path '{}'",
                                 gameObject().name(), _controlPath));
        // The acquisition is given back here, because Unbind returns early once _device is null.
        _system->ReleaseVirtualDevice(*_device);
        _device = nullptr;
        return;
    }
    // If the path matches several controls, only the first is driven.
    _control = found.front();
}

void OnScreenControl::Unbind() {
    if (!_device) return;
    // The zero must be queued before the release, while the control is still bound.
    SendDefaultValueToControl();
    _system->ReleaseVirtualDevice(*_device);
    _device = nullptr;
    _control = nullptr;
}

void OnScreenControl::SendValueToControl(float value) {
    if (_control) _system->QueueValue(*_control, value);
}

void OnScreenControl::SendValueToControl(Vector2 value) {
    if (_control) _system->QueueValue(*_control, value);
}

void OnScreenControl::SendDefaultValueToControl() {
    if (!_control) return;
    if (_control->dimensions() == 2) {
        _system->QueueValue(*_control, Vector2());
    } else {
        _system->QueueValue(*_control, 0.0f);
    }
}

} // namespace engine
