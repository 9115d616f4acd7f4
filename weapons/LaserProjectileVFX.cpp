/*
 * Draws each shot as a line from a fixed pool and shrinks it towards its end. Awake subscribes
 * CastLaser to the weapon's ray event; a cast claims a disabled line, and Close moves its start
 * forward frame by frame, then disables it. Being enabled is the only mark that a line is in use.
 */
#include "weapons/LaserProjectileVFX.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "weapons/AbstractHitscan.h"

namespace Korvane {

void LaserProjectileVFX::Awake() {
    _rayPositions = NativeArray<Vector3>(2);
    _mainTexHash = Material::PropertyToID("_MainTex");
    _noiseHash = Material::PropertyToID("_Noise");
    // Detached, the effect no longer goes away with this object's hierarchy, so OnDestroy destroys
    // it separately.
    if (FeedbackPlayer* hit = _hitPlayer.get()) hit->transform().SetParent(nullptr, true);
    if (AbstractHitscan* weapon = _hitscanWeapon.get()) {
        _subscribed = _hitscanWeapon;
        _cast = weapon->OnTracerCasted().Add(this, [this](Vector3 from, Vector3 to) { CastLaser(from, to); });
    }
}

void LaserProjectileVFX::OnDestroy() {
    if (AbstractHitscan* weapon = _subscribed.get()) weapon->OnTracerCasted().Remove(_cast);
    _rayPositions.Dispose();
    if (FeedbackPlayer* hit = _hitPlayer.get()) Object::Destroy(hit->gameObject());
}

void LaserProjectileVFX::CastLaser(const Vector3& from, const Vector3& to) {
    for (const Ref<LineRenderer>& ref : _lasers) {
        LineRenderer* line = ref.get();
        // With every line busy the loop runs out, and the shot gets neither a line nor a hit
        // effect.
        if (!line || line->enabled()) continue;
        line->SetEnabled(true);
        _rayPositions[0] = from;
        _rayPositions[1] = to;
        line->SetPositionCount(2);
        line->SetPosition(0, from);
        line->SetPosition(1, to);
        StartRoutine(Close(ref, from, to));
        if (FeedbackPlayer* hit = _hitPlayer.get()) hit->Play(to, 1.0f);
        return;
    }
}

Routine LaserProjectileVFX::Close(Ref<LineRenderer> line, Vector3 from, Vector3 to) {
    Vector3 tail = from;
    for (int i = 0; i < kSteps; ++i) {
        co_await NextFrame{};
        LineRenderer* l = line.get();
        if (!l) co_return;
        // Halves what is left: a 32 m line shrinks to 16, 8, 4, 2, 1 and 0.5 m before it is
        // hidden.
        tail = tail + (to - tail) * 0.5f;
        if (const MaterialPtr& material = l->material()) {
            material->SetTextureScale(_mainTexHash, Vector2(Length.x, Length.y));
            material->SetTextureScale(_noiseHash, Vector2(Length.z, Length.w));
        }
        const float d = Vector3::Distance(tail, to);
        Length.x = d * MainTextureLength;
        Length.z = d * NoiseTextureLength;
        l->SetPosition(0, tail);
    }
    if (LineRenderer* l = line.get()) l->SetEnabled(false);
}

} // namespace Korvane
