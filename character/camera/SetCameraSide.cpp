/*
 * Turns the picker's open and close signals into a pair of tweens on the cameras' side value.
 * Subscriptions last from enable to disable, while the tweens are kept so that a new request can
 * replace those still running.
 */
#include "character/camera/SetCameraSide.h"

#include "engine/tween/Tweens.h"
#include "foundation/objects/Signals.h"

namespace Korvane {

namespace {
Tween TweenSide(ThirdPersonFollow* follow, float side, float duration) {
    // A missing camera yields an empty tween, so the other one still slides.
    if (!follow) return {};
    return Tweens::To([follow] { return follow->cameraSide; },
                      [follow](float value) { follow->cameraSide = value; }, side, duration)
        .SetTarget(*follow);
}
} // namespace

void SetCameraSide::Awake() {
    // The resting side comes from the free camera alone and is read before any tween changes it.
    // ResetSide sends both cameras to it, so the zoomed camera does not return to a side of its
    // own.
    if (ThirdPersonFollow* free = _freeCamera.get()) _defaultSide = free->cameraSide;
}

void SetCameraSide::OnEnable() {
    auto* picker = dynamic_cast<IActivatableDeactivatable*>(InventoryActivatableDeactivatable.get());
    if (!picker) return;
    Object* host = InventoryActivatableDeactivatable.get();
    _onPickerOpen =
        Subscription(picker->OnActivate(), picker->OnActivate().Add([this] { ChangeSide(); }), host);
    _onPickerClose =
        Subscription(picker->OnDeactivate(), picker->OnDeactivate().Add([this] { ResetSide(); }), host);
}

void SetCameraSide::OnDisable() {
    _onPickerOpen.Reset();
    _onPickerClose.Reset();
}

void SetCameraSide::ChangeSide() {
    TweenSides(_inventoryOpenSide);
}
void SetCameraSide::ResetSide() {
    TweenSides(_defaultSide);
}

void SetCameraSide::TweenSides(float side) {
    // The latest request wins; an older tween would only fight it until it ends.
    _freeTween.Kill();
    _zoomedTween.Kill();
    _freeTween = TweenSide(_freeCamera.get(), side, kDuration);
    _zoomedTween = TweenSide(_zoomedCamera.get(), side, kDuration);
}

} // namespace Korvane
