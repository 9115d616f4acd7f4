/*
 * Draws tracers from a fixed set of line objects. A cast takes the first inactive line, stretches
 * it between the two points and starts Tail, which pulls the start towards the end and then
 * deactivates the object. The active state is thus also the record of which lines are free.
 */
#include "weapons/FastRay.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "weapons/ITracered.h"

namespace Korvane {

void FastRay::Awake() {
    _rayPositions = NativeArray<Vector3>(2);
    for (RayObjects& ray : _rays) {
        LineRenderer* line = ray.Line.get();
        if (!line) continue;
        ray.T = Ref<Transform>(&line->transform());
        ray.GO = Ref<GameObject>(&line->gameObject());
        // Detached so that a drawn line does not move with the weapon. It is then no longer
        // destroyed along with the weapon's hierarchy, so OnDestroy does that itself.
        line->transform().SetParent(nullptr, true);
        line->gameObject().SetActive(false);
    }
    if (auto* weapon = dynamic_cast<ITracered*>(TraceredWeapon.get())) {
        _subscribed = TraceredWeapon;
        _cast = weapon->OnTracerCasted().Add(this, [this](Vector3 from, Vector3 to) { Cast(from, to); });
    }
}

void FastRay::OnDisable() {
    for (RayObjects& ray : _rays) {
        if (GameObject* object = ray.GO.get()) object->SetActive(false);
    }
}

void FastRay::OnDestroy() {
    if (auto* weapon = dynamic_cast<ITracered*>(_subscribed.get())) weapon->OnTracerCasted().Remove(_cast);
    _rayPositions.Dispose();
    for (RayObjects& ray : _rays) {
        if (GameObject* object = ray.GO.get()) Object::Destroy(*object);
    }
}

void FastRay::Cast(const Vector3& from, const Vector3& to) {
    for (RayObjects& ray : _rays) {
        GameObject* object = ray.GO.get();
        LineRenderer* line = ray.Line.get();
        // An active object is still showing an earlier tracer. When no line is free, the loop ends
        // and this tracer is not drawn.
        if (!object || !line || object->activeSelf()) continue;
        ray.T->SetPosition(from);
        ray.T->SetRotation(Quaternion::LookRotation(to - from));
        object->SetActive(true);
        _rayPositions[0] = from;
        _rayPositions[1] = to;
        line->SetPositionCount(2);
        line->SetPosition(0, _rayPositions[0]);
        line->SetPosition(1, _rayPositions[1]);
        if (ParticleSystem* particles = ray._particles.get()) particles->Play();
        Tail(ray, from, to).Forget(this);
        return;
    }
}

// The arguments are taken by value because the task runs on after Cast and its references are
// gone.
Task<> FastRay::Tail(RayObjects ray, Vector3 from, Vector3 to) {
    for (int i = 1; i <= kTailSteps; ++i) {
        co_await Delay(kTailStepMs);
        // The cast avoids integer division, which would give 0 until the last step; at i ==
        // kTailSteps the fraction is 1 and the tail reaches the end point.
        const Vector3 tail = Vector3::Lerp(from, to, static_cast<float>(i) / kTailSteps);
        if (Transform* t = ray.T.get()) t->SetPosition(tail);
        if (LineRenderer* line = ray.Line.get()) line->SetPosition(0, tail);
    }
    if (GameObject* object = ray.GO.get()) object->SetActive(false);
}

} // namespace Korvane
