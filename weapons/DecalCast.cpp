/*
 * Places a decal and an impact effect at a weapon's ray hits. Start subscribes to the weapon's
 * OnHit, each hit goes to SpawnDecal, and Next hands out a copy from one of two independent rings.
 * The copies belong to this component and are destroyed with it.
 */
#include "weapons/DecalCast.h"

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Decal.h"
#include "engine/render/ParticleSystem.h"
#include "weapons/AbstractWeapon.h"

#include <algorithm>

namespace Korvane {

void DecalCast::Start() {
    Decal::SetHideMeshGlobally(false);
    if (AbstractWeapon* weapon = _weapon.get()) {
        _subscribed = _weapon;
        _hit = weapon->OnHit.Add(this, [this](const RaycastHit& hit) { SpawnDecal(hit); });
    }
}

void DecalCast::OnDestroy() {
    if (AbstractWeapon* weapon = _subscribed.get()) weapon->OnHit.Remove(_hit);
    for (auto* ring : {&_decals, &_impacts}) {
        for (const Ref<GameObject>& copy : *ring) {
            if (GameObject* object = copy.get()) Object::Destroy(*object);
        }
    }
}

// With a size of 4, the first four calls append copies at 0 to 3 while next wraps from 3 to 0, so
// the fifth call returns copy 0. A size below 1 is raised to 1, which keeps the modulo from
// dividing by zero.
GameObject& DecalCast::Next(const Template& prefab, std::vector<Ref<GameObject>>& ring, int& next, int size) {
    size = std::max(1, size);
    // A copy destroyed by someone else is made again in its place.
    if (next < static_cast<int>(ring.size()) && ring[static_cast<size_t>(next)]) {
        GameObject& reused = *ring[static_cast<size_t>(next)];
        next = (next + 1) % size;
        return reused;
    }
    GameObject& made = World::Current().Instantiate(prefab);
    if (next < static_cast<int>(ring.size())) {
        ring[static_cast<size_t>(next)] = Ref<GameObject>(&made);
    } else {
        ring.emplace_back(&made);
    }
    next = (next + 1) % size;
    return made;
}

void DecalCast::SpawnDecal(const RaycastHit& hit) {
    Collider* collider = hit.collider.get();
    if (!collider || !collider->gameObject().isStatic()) return;
    if (DecalTemplate) {
        GameObject& copy = Next(*DecalTemplate, _decals, _nextDecal, _decalCount);
        copy.transform().SetPosition(hit.point);
        // The forward axis points against the normal, into the surface.
        copy.transform().SetRotation(Quaternion::LookRotation(-hit.normal));
        if (Decal* decal = copy.GetComponentInChildren<Decal>(true)) {
            decal->SetProjectionTarget(&collider->gameObject());
            decal->Place(hit.point, hit.normal);
        }
    }
    if (ImpactParticles) {
        GameObject& impact = Next(*ImpactParticles, _impacts, _nextImpact, _impactCount);
        impact.transform().SetPosition(hit.point);
        impact.transform().SetRotation(Quaternion::FromToRotation(Vector3::up, hit.normal));
        if (ParticleSystem* particles = impact.GetComponentInChildren<ParticleSystem>()) {
            // A reused copy may still be playing its previous impact, so its particles are cleared
            // before it restarts at the new point.
            particles->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
            particles->Play();
        }
    }
}

} // namespace Korvane
