#include "character/camera/SetBodyToCamera.h"

#include "character/camera/CameraLookPoint.h"
#include "foundation/objects/Signals.h"

namespace Korvane {

void SetBodyToCamera::Set() {
    CameraLookPoint::SetBody(&transform(), _lockAngle);
}

void SetBodyToCamera::OnEnable() {
    if (_setOnEnable) Set();
    auto* source = dynamic_cast<IActivatable*>(ActivateWith.get());
    if (!source) return;
    // One handler per enabling, dropped again when disabled, so re-enabling never doubles it.
    _onActivate =
        Subscription(source->OnActivate(), source->OnActivate().Add([this] { Set(); }), ActivateWith.get());
}

void SetBodyToCamera::OnDisable() {
    _onActivate.Reset();
}

} // namespace Korvane
