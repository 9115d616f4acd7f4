/*
 * Sends particle objects along the rays a hitscan weapon announces, with each object's active flag
 * as its busy mark. Awake takes the objects out of their hierarchy and switches them off. Cast
 * claims an inactive one and starts Fly, which switches it off after the trip and so frees it for
 * a later ray. A ray that finds none free gets no tracer.
 */
#include "weapons/TracerProjectileParticles.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "weapons/AbstractHitscan.h"

namespace Korvane {

void TracerProjectileParticles::Awake() {
    for (const Ref<Transform>& particle : particleObjects) {
        if (Transform* t = particle.get()) {
            // Without a parent, a tracer in flight does not follow the movement of whatever
            // carried it.
            t->SetParent(nullptr, true);
            t->gameObject().SetActive(false);
        }
    }
    if (AbstractHitscan* weapon = _hitscanWeapon.get()) {
        _subscribed = _hitscanWeapon;
        _cast = weapon->OnTracerCasted().Add(this, [this](Vector3 from, Vector3 to) { Cast(from, to); });
    }
}

void TracerProjectileParticles::OnDisable() {
    for (const Ref<Transform>& particle : particleObjects) {
        if (Transform* t = particle.get()) t->gameObject().SetActive(false);
    }
}

void TracerProjectileParticles::OnDestroy() {
    if (AbstractHitscan* weapon = _subscribed.get()) weapon->OnTracerCasted().Remove(_cast);
    // Awake took these objects out of the hierarchy, so they have to be destroyed one by one here.
    for (const Ref<Transform>& particle : particleObjects) {
        if (Transform* t = particle.get()) Object::Destroy(t->gameObject());
    }
}

void TracerProjectileParticles::Cast(const Vector3& from, const Vector3& to) {
    for (const Ref<Transform>& particle : particleObjects) {
        Transform* t = particle.get();
        if (!t || t->gameObject().activeSelf()) continue;
        t->SetPosition(from);
        t->SetRotation(Quaternion::LookRotation(to - from));
        t->gameObject().SetActive(true);
        Fly(particle, from, to).Forget(this);
        return;
    }
}

Task<> TracerProjectileParticles::Fly(Ref<Transform> particle, Vector3 from, Vector3 to) {
    if (Transform* t = particle.get()) t->SetPosition(from);
    for (;;) {
        Transform* t = particle.get();
        if (!t) co_return;
        // The loop can end on this test because MoveTowards stops at the target and does not pass
        // it: a 25 m ray takes moves of 10, 10 and 5 m.
        if (t->position() == to) break;
        co_await DelayFrames(1);
        if (Transform* moved = particle.get())
            moved->SetPosition(Vector3::MoveTowards(moved->position(), to, kStepPerFrame));
    }
    co_await DelayFrames(2);
    if (Transform* t = particle.get()) t->gameObject().SetActive(false);
}

} // namespace Korvane
