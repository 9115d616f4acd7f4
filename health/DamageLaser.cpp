/*
 * Casts a ray each frame and stretches a two-point line from the object to the hit, or to
 * MaxLength when nothing is hit. The ray's result also drives the hit effect, the particles, the
 * texture tiling and the damage, which goes through the carry to become whole points. Start must
 * have filled the effect lists before particles can react, and DisablePrepare freezes the beam
 * until the next OnEnable.
 */
#include "health/DamageLaser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "health/Health.h"

namespace Korvane {

namespace {

int MainTexId() {
    static const int id = Material::PropertyToID("_MainTex");
    return id;
}
int NoiseId() {
    static const int id = Material::PropertyToID("_Noise");
    return id;
}

} // namespace

void DamageLaser::OnEnable() {
    if (Laser) Laser->SetEnabled(true);
    // Lets Update move the beam again after an earlier DisablePrepare.
    UpdateSaver = false;
}

void DamageLaser::Start() {
    // A LineRenderer on the object itself replaces one assigned in the scene.
    if (auto* own = GetComponent<LineRenderer>()) Laser = Ref<LineRenderer>(own);
    std::vector<ParticleSystem*> found;
    GetComponentsInChildren(found);
    // Effects takes in every system found from this object down, while Hit takes only those found
    // from HitEffect, so a miss can stop the impact and leave the rest of the beam playing.
    Effects.assign(found.begin(), found.end());
    Hit.clear();
    if (HitEffect) {
        found.clear();
        HitEffect->GetComponentsInChildren(found);
        Hit.assign(found.begin(), found.end());
    }
}

void DamageLaser::Update() {
    LineRenderer* line = Laser.get();
    if (!line) return;
    const MaterialPtr& material = line->material();
    // Length holds the tiling, x and y for the main texture, z and w for the noise. Its x and z
    // are computed further down, so the material shows the previous frame's beam length.
    material->SetTextureScale(MainTexId(), Vector2(Length.x, Length.y));
    material->SetTextureScale(NoiseId(), Vector2(Length.z, Length.w));
    if (UpdateSaver) return;

    if (line->positionCount() < 2) line->SetPositionCount(2);
    const Vector3 origin = transform().position();
    const Vector3 forward = transform().forward();
    line->SetPosition(0, origin);

    RaycastHit hit;
    Vector3 end;
    if (Physics::Raycast(origin, forward, hit, MaxLength, layerMask)) {
        end = hit.point;
        line->SetPosition(1, end);
        if (GameObject* effect = HitEffect.get()) {
            Transform& t = effect->transform();
            t.SetPosition(hit.point + hit.normal * HitOffset);
            if (useLaserRotation) {
                t.SetRotation(transform().rotation());
            } else {
                // Faces along the surface normal, away from what was hit.
                t.LookAt(hit.point + hit.normal);
            }
        }
        for (auto& system : Effects)
            if (system && !system->isPlaying()) system->Play();
        const float length = Vector3::Distance(origin, end);
        // Tiling grows with the beam so the texture is not stretched: a MainTextureLength of 0.5
        // on a beam 8 long gives 8 * 0.5 = 4 repeats.
        Length.x = MainTextureLength * length;
        Length.z = NoiseTextureLength * length;
        if (Collider* collider = hit.collider.get()) {
            if (Health* body = collider->GetComponentInParent<Health>())
                body->ApplyDamage(_carry.Take(*body, Time::deltaTime() * static_cast<float>(damageOverTime)));
        }
    } else {
        end = origin + forward * MaxLength;
        line->SetPosition(1, end);
        if (GameObject* effect = HitEffect.get()) effect->transform().SetPosition(end);
        for (auto& system : Hit)
            if (system && system->isPlaying()) system->Stop();
        const float length = Vector3::Distance(origin, end);
        Length.x = MainTextureLength * length;
        Length.z = NoiseTextureLength * length;
    }

    // A line found disabled is switched back on once; LaserSaver then blocks a repeat.
    if (Laser && !Laser->enabled() && !LaserSaver) {
        LaserSaver = true;
        Laser->SetEnabled(true);
    }
}

void DamageLaser::DisablePrepare() {
    if (Laser) Laser->SetEnabled(false);
    UpdateSaver = true;
    for (auto& system : Effects)
        if (system && system->isPlaying()) system->Stop();
}

} // namespace Korvane
