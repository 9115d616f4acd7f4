#pragma once

#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Switches the zoom camera on while the player aims.
class ViewToggler : public Component {
public:
    Ref<VirtualCameraBase> _3rdPersonCamZoom;

    // Declared for the view switch; nothing raises it yet.
    static inline Static<Event<bool>> OnViewChanged;

    void ToggleZoom(bool isZoomed);

    void OnEnable() override;
    void OnDisable() override;

private:
    Subscription _onAimToggled;
};

} // namespace Korvane
