/*
 * Takes a worn skin down: its record first, then its objects.
 */
#include "character/equipment/Skin.h"

namespace Korvane {

void Skin::DisableSkin() {
    Deselect();
    if (_hips) Object::Destroy(_hips.get());
    Object::Destroy(gameObject());
}

} // namespace Korvane
