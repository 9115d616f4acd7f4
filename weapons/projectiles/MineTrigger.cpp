/*
 * Keeps a mine's trigger collider off until the mine is placed, then lets the first solid contact
 * light the fuse. Enabling either arms at once or leaves a handler on the placeable, and both that
 * handler and disabling drop the subscription.
 */
#include "weapons/projectiles/MineTrigger.h"

#include "engine/physics/Collider.h"
#include "weapons/projectiles/Explosible.h"
#include "weapons/projectiles/Placeable.h"

namespace Korvane {

void MineTrigger::OnEnable() {
    if (Collider* trigger = _colliderTrigger.get()) {
        trigger->SetIncludeLayers(_layerMask);
        // The exact complement of the include mask: a mask of 5 lets in layers 0 and 2 and shuts
        // out the rest.
        trigger->SetExcludeLayers(LayerMask(~_layerMask.value));
        trigger->SetEnabled(false);
    }
    Placeable* placeable = _placeable.get();
    if (placeable && !placeable->IsPlaced) {
        _waitingOn = _placeable;
        _placed = placeable->OnPlaced.Add(this, [this] {
            // Unsubscribing before arming makes one placement arm once; the emptied _waitingOn
            // leaves OnDisable nothing to remove.
            if (Placeable* p = _waitingOn.get()) p->OnPlaced.Remove(_placed);
            _waitingOn = Ref<Placeable>();
            Arm();
        });
        return;
    }
    Arm();
}

void MineTrigger::OnDisable() {
    // A mine waiting to be placed stops waiting when it goes back to the pool.
    if (Placeable* p = _waitingOn.get()) p->OnPlaced.Remove(_placed);
    _waitingOn = Ref<Placeable>();
    if (Collider* trigger = _colliderTrigger.get()) trigger->SetEnabled(false);
}

void MineTrigger::Arm() {
    if (Collider* trigger = _colliderTrigger.get()) trigger->SetEnabled(true);
}

bool MineTrigger::isArmed() const {
    Collider* trigger = _colliderTrigger.get();
    return trigger && trigger->enabled();
}

void MineTrigger::OnTriggerEnter(Collider& other) {
    if (other.isTrigger()) return;
    if (Explosible* explosive = _explosible.get()) explosive->ExplodeWithDelay();
}

} // namespace Korvane
