/*
 * Shows, hides and places the effects of a rail. Particles and player are tested separately, so a
 * rail may have either one alone, or neither.
 */
#include "character/locomotion/Rail.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Korvane {

void Rail::EnableParticles() {
    if (_connectionParticle) _connectionParticle->gameObject().SetActive(true);
    if (_connectingPlayer) _connectingPlayer->Play();
}

void Rail::DisableParticles() {
    if (_connectionParticle) _connectionParticle->gameObject().SetActive(false);
    if (_connectingPlayer) _connectingPlayer->Stop();
}

void Rail::SetParticlesPosition(const Vector3& position) {
    if (_connectionParticle) _connectionParticle->transform().SetPosition(position);
}

} // namespace Korvane
