/*
 * Flies a pooled trail along the line given to Init, then hands it back to the pool. Init must
 * follow each spawn, since it measures the path from the spawn position. Disabling clears the
 * trail, so a reused tracer does not show its previous flight.
 */
#include "actors/bots/combat/ShootTracer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/pool/Pool.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

void ShootTracer::Awake() {
    _go = Ref<GameObject>(&gameObject());
    _t = Ref<Transform>(&transform());
    if (!_lineRenderer) _lineRenderer = Ref<TrailRenderer>(GetComponent<TrailRenderer>());
}

void ShootTracer::Init(const Vector3& target) {
    const Vector3 from = transform().position();
    _direction = target - from;
    _pathLength = Vector3::Distance(from, target);
    _target = target;
    Pool::Despawn(gameObject(), 2);
}

void ShootTracer::Update() {
    // _direction keeps its full length, so speed grows with distance: a 10 m path in a 0.01 s
    // frame moves 2 m.
    Vector3 step = _direction * (Time::deltaTime() * kSpeedFactor);
    transform().SetPosition(transform().position() + step);
    _pathLength -= step.Magnitude();
    // The remainder turns negative past the target. In that example it goes 0, -2, -4 and ends on
    // the seventh step.
    if (_pathLength < -kOvershoot) {
        gameObject().SetActive(false);
        Pool::Despawn(gameObject(), 0.2f);
    }
}

void ShootTracer::OnSpawn() {
    if (TrailRenderer* trail = _lineRenderer.get()) trail->SetEnabled(true);
}

void ShootTracer::OnDisable() {
    if (TrailRenderer* trail = _lineRenderer.get()) {
        trail->Clear();
        trail->SetEnabled(false);
    }
}

Routine ShootTracer::DisableAcync() {
    co_await NextFrame{};
    if (TrailRenderer* trail = _lineRenderer.get()) trail->SetEnabled(false);
}
