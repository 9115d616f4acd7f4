/*
 * Tweens a button's scale on press and release. Release goes to _maxScale, not to the scale the
 * object had before the press.
 */
#include "interface/controls/RedirectTouch.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

void ScaleTo(ScaleOnPress& self, float scale) {
    // An unset _transform means the component's own object is scaled.
    Transform* target = self._transform ? self._transform.get() : &self.transform();
    Tweens::Scale(*target, scale, 0.3f).SetTarget(*target);
}

} // namespace

void ScaleOnPress::OnPointerDown(PointerEventData&) {
    ScaleTo(*this, _minScale);
}

void ScaleOnPress::OnPointerUp(PointerEventData&) {
    ScaleTo(*this, _maxScale);
}
