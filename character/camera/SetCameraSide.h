#pragma once

#include "engine/camera/ThirdPersonFollow.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Slides the free and the zoomed camera sideways while the item picker is open, so the
// picker does not cover the character.
class SetCameraSide : public Component {
public:
    static constexpr float kDuration = 0.5f;

    // The item picker's open/close signal (an IActivatableDeactivatable).
    Ref<Object> InventoryActivatableDeactivatable;
    Ref<ThirdPersonFollow> _freeCamera;
    Ref<ThirdPersonFollow> _zoomedCamera;
    float _inventoryOpenSide = 0;

    float defaultSide() const { return _defaultSide; }

    void ChangeSide();
    void ResetSide();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void TweenSides(float side);

    float _defaultSide = 1;
    Tween _freeTween;
    Tween _zoomedTween;
    Subscription _onPickerOpen;
    Subscription _onPickerClose;
};

} // namespace Korvane
