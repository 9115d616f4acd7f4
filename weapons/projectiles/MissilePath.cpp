#include "weapons/projectiles/MissilePath.h"

#include "engine/core/Quaternion.h"
#include "engine/pool/Pool.h"

namespace Korvane {

namespace {

// The middle of a segment, as its direction times half its length: a segment too short
// to have a direction gives no offset.
Vector3 Middle(const Vector3& from, const Vector3& to) {
    const Vector3 segment = to - from;
    const float length = segment.Magnitude();
    if (length <= 0.00001f) return from;
    return from + segment / length * (length / 2);
}

} // namespace

MissilePath MissilePath::Build(const Vector3& start, const Vector3& forward, float speed,
                               const Vector3& target) {
    const Vector3 control = start + forward * speed;
    const Vector3 a = Middle(start, control);
    const Vector3 b = Middle(control, target);
    auto quadratic = [&](float t) {
        return a * ((1 - t) * (1 - t)) + control * (2 * t * (1 - t)) + b * (t * t);
    };
    MissilePath path;
    path.points = {start, quadratic(1.0f / 3), quadratic(2.0f / 3), target};
    const float length = Vector3::Distance(start, control) + Vector3::Distance(control, target);
    // At speed 0 toward a target at the start the length is 0 too: the missile stays.
    path.rate = length > 0 ? speed / length : 0;
    return path;
}

Vector3 MissilePath::At(float p) const {
    const float q = 1 - p;
    return points[0] * (q * q * q) + points[1] * (3 * q * q * p) + points[2] * (3 * q * p * p) +
           points[3] * (p * p * p);
}

void MissileMarker::Spawn(const Template* markerTemplate, const Vector3& at) {
    Return();
    if (!markerTemplate) return;
    GameObject& marker = Pool::Spawn(*markerTemplate, at, Quaternion::identity);
    _object = Ref<GameObject>(&marker);
    _generation = Pool::Generation(marker);
}

void MissileMarker::Return() {
    GameObject* marker = get();
    _object = Ref<GameObject>();
    _generation = 0;
    if (marker) Pool::Despawn(*marker);
}

GameObject* MissileMarker::get() const {
    GameObject* marker = _object.get();
    if (!marker || !Pool::IsSpawned(*marker) || Pool::Generation(*marker) != _generation) return nullptr;
    return marker;
}

} // namespace Korvane
