/*
 * Trigger entries and exits on the layer switch the animator directly, while Settle handles the
 * start, when it must run for a moment whoever is near.
 */
#include "world/triggers/TriggerAnimatorOnOff.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <array>

using namespace engine;

Routine TriggerAnimatorOnOff::Settle() {
    if (_animator) _animator->SetEnabled(true);
    // Drawn in whole milliseconds, 1500 to 2000, then turned into seconds.
    co_await Seconds(Random::Range(1500, 2001) / 1000.0);
    auto* sphere = GetComponent<SphereCollider>();
    const float radius = sphere ? sphere->radius() : 0.0f;
    // One slot is enough, since only zero or not zero matters.
    std::array<Collider*, 1> found{};
    const int count =
        Physics::OverlapSphereNonAlloc(transform().position(), radius, found, LayerMask::Layer(kLayer).value);
    if (count == 0 && _animator) _animator->SetEnabled(false);
}

void TriggerAnimatorOnOff::OnTriggerEnter(Collider& other) {
    if (other.gameObject().layer() == kLayer && _animator) _animator->SetEnabled(true);
}

void TriggerAnimatorOnOff::OnTriggerExit(Collider& other) {
    if (other.gameObject().layer() == kLayer && _animator) _animator->SetEnabled(false);
}
