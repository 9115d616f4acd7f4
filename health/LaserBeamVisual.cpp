/*
 * Places a two-point beam with one raycast per enable and moves the hit effect to its end. A hit
 * starts the Effects particles, and a miss stops the Hit ones. The beam's length is turned into
 * texture scales that are kept in Length for the next enable. DisablePrepare hides the line and
 * stops Effects.
 */
#include "health/LaserBeamVisual.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace Korvane {

namespace {

int MainTexId() {
    // The static keeps the id, so the name is looked up only on the first call.
    static const int id = Material::PropertyToID("_MainTex");
    return id;
}
int NoiseId() {
    static const int id = Material::PropertyToID("_Noise");
    return id;
}

void FillSystems(std::vector<Ref<ParticleSystem>>& out, GameObject& root) {
    std::vector<ParticleSystem*> found;
    root.GetComponentsInChildren(found);
    out.assign(found.begin(), found.end());
}

} // namespace

void LaserBeamVisual::Awake() {
    _t = Ref<Transform>(&transform());
    if (HitEffect) _hitEffectT = Ref<Transform>(&HitEffect->transform());
}

void LaserBeamVisual::Start() {
    if (!Laser) Laser = Ref<LineRenderer>(GetComponent<LineRenderer>());
    // Start runs after the first OnEnable, so lists filled here are first used by a later enable.
    // Lists set beforehand are left alone.
    if (Effects.empty()) FillSystems(Effects, gameObject());
    if (Hit.empty() && HitEffect) FillSystems(Hit, *HitEffect);
}

void LaserBeamVisual::OnEnable() {
    LineRenderer* line = Laser.get();
    if (!line) return;
    line->SetEnabled(true);
    UpdateSaver = false;

    // The lengths of the previous placement (the defaults the first time).
    const MaterialPtr& material = line->material();
    material->SetTextureScale(MainTexId(), Vector2(Length.x, Length.y));
    material->SetTextureScale(NoiseId(), Vector2(Length.z, Length.w));

    Transform& self = _t ? *_t : transform();
    const Vector3 origin = self.position();
    const Vector3 forward = self.forward();
    // Both end points are written by index below, so the line needs at least two positions.
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(0, origin);

    RaycastHit hit;
    Vector3 end;
    if (Physics::Raycast(origin, forward, hit, MaxLength, layerMask)) {
        end = hit.point;
        line->SetPosition(1, end);
        if (Transform* effect = _hitEffectT.get()) {
            // The offset lifts the effect off the surface along its normal.
            effect->SetPosition(hit.point + hit.normal * HitOffset);
            if (useLaserRotation) {
                effect->SetRotation(self.rotation());
            } else {
                // The point looked at is one unit out from the surface, so with a HitOffset below
                // 1 the effect faces along the normal.
                effect->LookAt(hit.point + hit.normal);
            }
        }
        for (auto& system : Effects)
            if (system && !system->isPlaying()) system->Play();
    } else {
        end = origin + forward * MaxLength;
        line->SetPosition(1, end);
        if (Transform* effect = _hitEffectT.get()) effect->SetPosition(end);
        // The beam ends in open air here, so there is no surface for impact particles.
        for (auto& system : Hit)
            if (system && system->isPlaying()) system->Stop();
    }
    const float length = Vector3::Distance(origin, end);
    // Tiling grows with the beam: MainTextureLength 2 over 5 units stores 10. The y and w parts
    // keep their configured values.
    Length.x = MainTextureLength * length;
    Length.z = NoiseTextureLength * length;

    if (!line->enabled() && !LaserSaver) {
        LaserSaver = true;
        line->SetEnabled(true);
    }
}

void LaserBeamVisual::DisablePrepare() {
    if (Laser) Laser->SetEnabled(false);
    UpdateSaver = true;
    for (auto& system : Effects)
        if (system && system->isPlaying()) system->Stop();
}

} // namespace Korvane
