#include "weapons/DecalCast.h"

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/pool/Pool.h"
#include "engine/render/Decal.h"
#include "weapons/AbstractWeapon.h"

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
}

void DecalCast::SpawnDecal(const RaycastHit& hit) {
    Collider* collider = hit.collider.get();
    if (!collider || !collider->gameObject().isStatic()) return;
    if (DecalTemplate) {
        GameObject& copy = Pool::Spawn(*DecalTemplate, hit.point, Quaternion::LookRotation(-hit.normal));
        if (Decal* decal = copy.GetComponentInChildren<Decal>(true)) {
            decal->SetProjectionTarget(&collider->gameObject());
            decal->Place(hit.point, hit.normal);
        }
        Pool::Despawn(copy, _decalLifetime);
    }
    if (ImpactParticles) {
        GameObject& impact =
            Pool::Spawn(*ImpactParticles, hit.point, Quaternion::FromToRotation(Vector3::up, hit.normal));
        Pool::Despawn(impact, _impactLifetime);
    }
}

} // namespace Korvane
