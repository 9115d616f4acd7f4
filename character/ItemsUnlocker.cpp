/*
 * The first component to wake becomes the instance; a later one destroys its whole game object.
 */
#include "character/ItemsUnlocker.h"

#include "engine/core/GameObject.h"

namespace Korvane {

void ItemsUnlocker::Awake() {
    if (Instance()) {
        Object::Destroy(gameObject());
        return;
    }
    _instance = Ref<ItemsUnlocker>(this);
}

} // namespace Korvane
