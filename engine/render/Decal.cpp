/*
 * Lays a decal against a surface, decides whether it shows, and builds its quad in world space.
 * Place only sets the transform; bounds and BuildGeometry read it when called, so later moves are
 * followed.
 */
#include "engine/render/Decal.h"

#include "engine/core/Static.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace engine {
namespace {
Static<bool> hideMesh{true};
}

Decal::Decal() {
    SetSharedMaterial(Material::Create(ShaderKind::Transparent));
}

bool Decal::hideMeshGlobally() {
    return hideMesh.get();
}
void Decal::SetHideMeshGlobally(bool value) {
    hideMesh = value;
}

void Decal::Place(const Vector3& point, const Vector3& normal) {
    Vector3 n = normal.Normalized();
    // A zero normal has no direction to face, so the surface is taken as a floor.
    if (n == Vector3::zero) n = Vector3::up;
    // An up hint parallel to the normal leaves the roll undefined: a floor normal (0, 1, 0) has
    // dot 1 and uses forward.
    Vector3 up = std::fabs(Vector3::Dot(n, Vector3::up)) > 0.99f ? Vector3::forward : Vector3::up;
    transform().SetPositionAndRotation(point + n * _surfaceDistance, Quaternion::LookRotation(-n, up));
}

bool Decal::showsOnTarget() const {
    // Tells "never had a target", which shows, from "target destroyed", which hides.
    if (!_hadTarget) return true;
    GameObject* target = _target.get();
    return target && target->activeInHierarchy();
}

Bounds Decal::bounds() const {
    Bounds local(Vector3::zero, Vector3(_size.x, _size.y, std::max(_size.z, 0.01f)));
    return TransformBounds(local, transform().localToWorldMatrix());
}

void Decal::BuildGeometry(DynamicGeometry& out) const {
    Matrix4x4 m = transform().localToWorldMatrix();
    Vector3 facing = m.MultiplyVector(Vector3::back).Normalized();
    float hx = _size.x * 0.5f, hy = _size.y * 0.5f;
    Color32 c(Color::white.WithAlpha(_fade));
    out.AddQuad(DynamicVertex{m.MultiplyPoint3x4(Vector3(-hx, -hy, 0)), facing, Vector2(0, 0), c},
                DynamicVertex{m.MultiplyPoint3x4(Vector3(-hx, hy, 0)), facing, Vector2(0, 1), c},
                DynamicVertex{m.MultiplyPoint3x4(Vector3(hx, hy, 0)), facing, Vector2(1, 1), c},
                DynamicVertex{m.MultiplyPoint3x4(Vector3(hx, -hy, 0)), facing, Vector2(1, 0), c});
}

} // namespace engine
