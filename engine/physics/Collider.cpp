/*
 * Links colliders to the physics scene and answers queries on a single collider. OnEnable adds a
 * collider to the scene, OnDisable and the destructor take it out, and _scene is tested before
 * each notice because a collider outside a scene has nobody to tell. Setters store their value
 * first and then report what kind of change it was: shape, filter or attachment. PhysicsMesh, at
 * the end, checks triangles and wraps them for Bullet.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

namespace engine {

Collider::Collider(ColliderShape kind) : _shapeKind(kind) {
    // The watch receives the transform's notices and needs the way back to its collider.
    _watch.collider = this;
}

void Collider::Watch::OnTransformChanged() {
    if (collider->_scene) collider->_scene->ColliderMoved(*collider);
}

void Collider::OnDestroyCalled() {
    if (_scene) _scene->ComponentDoomed(*this);
}

// Covers a collider destroyed while still in a scene, which would otherwise keep a dangling
// pointer to it.
Collider::~Collider() {
    if (_scene) _scene->RemoveCollider(*this);
}

void Collider::OnEnable() {
    gameObject().world().System<PhysicsWorld>().scene().AddCollider(*this);
}

void Collider::OnDisable() {
    if (_scene) _scene->RemoveCollider(*this);
}

// The body a collider belongs to can change with its parent, so the attachment is worked out
// again.
void Collider::OnTransformParentChanged() {
    if (_scene) _scene->ColliderReattach(*this);
}

void Collider::SetTrigger(bool value) {
    // An unchanged value returns early and spares the scene a reattachment.
    if (_isTrigger == value) return;
    _isTrigger = value;
    if (_scene) _scene->ColliderReattach(*this);
}

// Every shape setter ends here. The flag is raised even outside a scene, so a change made while
// disabled is not lost.
void Collider::MarkShapeDirty() {
    _shapeDirty = true;
    if (_scene) _scene->ColliderShapeChanged(*this);
}

void Collider::SetIncludeLayers(LayerMask layers) {
    _includeLayers = layers;
    if (_scene) _scene->ColliderFilterChanged(*this);
}

void Collider::SetExcludeLayers(LayerMask layers) {
    _excludeLayers = layers;
    if (_scene) _scene->ColliderFilterChanged(*this);
}

// The host already knows the body; without one it is searched for, which also works for a collider
// that is not in a scene.
Rigidbody* Collider::attachedRigidbody() const {
    if (_host) return _host->body;
    return PhysicsScene::FindBody(*this);
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    // In a scene the pose used is the one physics holds; outside it the shape is derived from the
    // transform. bounds() and Raycast choose the same way.
    ShapeGeom geom = _scene ? _scene->PhysicsGeom(*this) : PhysicsScene::TransformGeom(*this);
    return FromBt(ClosestPointShape(geom, ToBt(position)));
}

Bounds Collider::bounds() const {
    ShapeGeom geom = _scene ? _scene->PhysicsGeom(*this) : PhysicsScene::TransformGeom(*this);
    btVector3 lo, hi;
    ShapeAabb(geom, lo, hi);
    Bounds result;
    result.SetMinMax(FromBt(lo), FromBt(hi));
    return result;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Cleared first, so a miss leaves no values from an earlier hit.
    hit = RaycastHit{};
    btVector3 direction = ToBt(ray.direction);
    // The limit applies to the squared length, so directions shorter than 0.00001 are refused
    // before normalising divides by their length. The negated comparison also refuses a NaN
    // distance.
    if (direction.length2() < 1e-10f || !(maxDistance > 0.0f)) return false;
    direction.normalize();
    ShapeGeom geom = _scene ? _scene->PhysicsGeom(*this) : PhysicsScene::TransformGeom(*this);
    float t;
    btVector3 normal;
    int triangle;
    // An infinite length times a zero direction component would be NaN, so a huge finite one
    // stands for it.
    float limit = std::isfinite(maxDistance) ? maxDistance : 1e30f;
    if (!RayShape(geom, ToBt(ray.origin), direction, limit, Physics::queriesHitBackfaces(), t, normal,
                  triangle))
        return false;
    Rigidbody* body = attachedRigidbody();
    hit.collider = const_cast<Collider*>(this);
    hit.rigidbody = body;
    // With a body, the hit names the body's transform, not that of the child holding the collider.
    hit.transform = body ? &body->transform() : &transform();
    // The direction has length 1 by now, so t is a distance in world units however long
    // ray.direction was.
    hit.point = FromBt(ToBt(ray.origin) + direction * t);
    hit.normal = FromBt(normal);
    hit.distance = t;
    hit.triangleIndex = triangle;
    return true;
}

void BoxCollider::SetCenter(const Vector3& center) {
    _center = center;
    MarkShapeDirty();
}

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    MarkShapeDirty();
}

void SphereCollider::SetCenter(const Vector3& center) {
    _center = center;
    MarkShapeDirty();
}

void SphereCollider::SetRadius(float radius) {
    // A negative radius is taken as its size: -2 is stored as 2.
    _radius = std::fabs(radius);
    MarkShapeDirty();
}

void CapsuleCollider::SetCenter(const Vector3& center) {
    _center = center;
    MarkShapeDirty();
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = std::fabs(radius);
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float height) {
    _height = std::fabs(height);
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
    // Only 0, 1 and 2 (x, y, z) name an axis; 5 becomes 2 and -1 becomes 0.
    _direction = std::clamp(axis, 0, 2);
    MarkShapeDirty();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const PhysicsMesh> mesh) {
    _mesh = std::move(mesh);
    MarkShapeDirty();
}

std::shared_ptr<PhysicsMesh> PhysicsMesh::Create(std::vector<Vector3> vertices, std::vector<int> indices) {
    std::shared_ptr<PhysicsMesh> mesh(new PhysicsMesh());
    // Drop incomplete or out-of-range triangles.
    std::vector<int> kept;
    kept.reserve(indices.size());
    int count = static_cast<int>(vertices.size());
    // One or two indices left over at the end are dropped as well.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        kept.insert(kept.end(), {a, b, c});
    }
    // Both arrays have to be in their final place before Bullet is given pointers into them below;
    // resizing either later would leave those pointers dangling.
    mesh->_vertices = std::move(vertices);
    mesh->_indices = std::move(kept);
    if (!mesh->_vertices.empty()) {
        Vector3 lo = mesh->_vertices[0], hi = lo;
        for (const Vector3& v : mesh->_vertices) {
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
        mesh->_bounds.SetMinMax(lo, hi);
    }
    // Without a triangle there is no Bullet shape, and _arrays and _shape stay null, though the
    // bounds above still cover the vertices.
    if (!mesh->_indices.empty()) {
        static_assert(sizeof(Vector3) == 3 * sizeof(float));
        // Bullet reads the arrays in place: 3 ints per triangle and one Vector3 per vertex as
        // strides. The cast needs btScalar to be float, as in a single-precision build of Bullet.
        mesh->_arrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh->_indices.size() / 3), mesh->_indices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(mesh->_vertices.size()),
            reinterpret_cast<btScalar*>(mesh->_vertices.data()), static_cast<int>(sizeof(Vector3)));
        // The shape keeps a plain pointer to _arrays, which therefore has to live as long as it
        // does.
        mesh->_shape = std::make_unique<btBvhTriangleMeshShape>(mesh->_arrays.get(), true, true);
    }
    return mesh;
}

PhysicsMesh::~PhysicsMesh() = default;

} // namespace engine
