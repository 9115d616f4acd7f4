/*
 * Tweens the composer's target offset to a new height or back to the stored default, and does
 * nothing without a composer.
 */
#include "foundation/camera/VirtualCameraAccess.h"

#include "engine/tween/Tweens.h"

void VirtualCameraAccess::TweenOffset(const engine::Vector3& target) {
    engine::PositionComposer* composer = _transposer.get();
    if (!composer) return;
    engine::Tweens::To<engine::Vector3>([composer] { return composer->targetOffset; },
                                        [composer](engine::Vector3 v) { composer->targetOffset = v; }, target,
                                        kDuration)
        .SetTarget(*composer);
}

void VirtualCameraAccess::SetOffsetY(float newY) {
    // x and z come from the default offset, not the current one, so the height alone ends up
    // different from the default.
    TweenOffset(engine::Vector3(_bodyOffset.x, newY, _bodyOffset.z));
}

void VirtualCameraAccess::ResetBodyOffset() {
    TweenOffset(_bodyOffset);
}
