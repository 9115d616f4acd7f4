/*
 * Forwards the static aim event to the zoom camera's enabled state between enable and disable;
 * with no camera assigned, the event has no effect.
 */
#include "character/camera/ViewToggler.h"

#include "character/animation/WeaponAnimationSystem.h"

namespace Korvane {

void ViewToggler::ToggleZoom(bool isZoomed) {
    if (VirtualCameraBase* camera = _3rdPersonCamZoom.get()) camera->SetEnabled(isZoomed);
}

void ViewToggler::OnEnable() {
    Event<bool>& toggled = WeaponAnimationSystem::OnAimToggled.get();
    _onAimToggled = Subscription(toggled, toggled.Add([this](bool on) { ToggleZoom(on); }));
}

void ViewToggler::OnDisable() {
    _onAimToggled.Reset();
}

} // namespace Korvane
