/*
 * Passes a collision on to the linked explosive; without one, a touch does nothing.
 */
#include "weapons/projectiles/ContactDetonator.h"

#include "weapons/projectiles/Explosible.h"

namespace Korvane {

void ContactDetonator::OnCollisionEnter(const Collision&) {
    if (Explosible* explosive = _explosible.get()) explosive->ExplodeNow();
}

} // namespace Korvane
