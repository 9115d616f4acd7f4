#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ray.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicMaterial.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;
class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace engine {

class PhysicsScene;
struct PhysicsObject;
class Rigidbody;
struct RaycastHit;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// A shape in the physics world. It belongs to the nearest enabled Rigidbody on its object
// or above it (and moves with it); with none, it is static geometry. The transform's
// lossy scale scales the shape. A trigger reports OnTriggerEnter/Stay/Exit instead of
// colliding; a trigger pair needs a rigid body (kinematic allowed) on one side.
class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape shape() const { return _shapeKind; }
    bool isTrigger() const { return _isTrigger; }
    void SetTrigger(bool value);
    // The body this collider belongs to (none for static geometry).
    Rigidbody* attachedRigidbody() const;

    // The point of the collider nearest to `position`, the position itself when inside
    // (mesh colliders: the nearest point of the surface).
    Vector3 ClosestPoint(const Vector3& position) const;
    // World-space bounding box of the shape as the transform places it now.
    Bounds bounds() const;
    // Casts a ray against this collider alone (layers and triggers do not matter).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Null means the default material (friction 0.6, no bounce).
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) { _material = std::move(material); }

    // Per-collider changes to the layer collision matrix: layers added to (include) or
    // taken from (exclude, which wins) the layers this collider collides with. A pair
    // collides only when each side accepts the other's layer.
    LayerMask includeLayers() const { return _includeLayers; }
    void SetIncludeLayers(LayerMask layers);
    LayerMask excludeLayers() const { return _excludeLayers; }
    void SetExcludeLayers(LayerMask layers);

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

protected:
    explicit Collider(ColliderShape kind);
    void OnDestroyCalled() override;
    // Subclasses call this when their dimensions change.
    void MarkShapeDirty();

private:
    friend class PhysicsScene;
    friend struct ColliderGeometry;

    // Tells the physics scene when this collider's transform moves.
    struct Watch final : TransformWatch {
        Collider* collider = nullptr;
        void OnTransformChanged() override;
    };

    ColliderShape _shapeKind;
    bool _isTrigger = false;
    std::shared_ptr<PhysicMaterial> _material;
    LayerMask _includeLayers;
    LayerMask _excludeLayers;

    // While registered with the physics scene.
    PhysicsScene* _scene = nullptr;
    PhysicsObject* _host = nullptr;         // where the shape lives
    std::unique_ptr<PhysicsObject> _single; // its own collision object, when not in a body's compound
    std::unique_ptr<btCollisionShape> _btShape;
    Vector3 _shapeScale; // lossy scale the shape was built with
    bool _shapeDirty = true;
    // Pose of the shape relative to its body's transform pose (compound children and
    // followers) or in the world (static geometry).
    Vector3 _localPosition;
    Quaternion _localRotation;
    uint32_t _seenVersion = 0;
    int _layer = 0;
    uint32_t _acceptBits = 0;
    int _pairCount = 0;
    int _registryIndex = -1;
    bool _pending = false;
    Watch _watch;
    bool _staticMoved = false;
    bool _doomed = false;
    uint32_t _listenerCheck = 0; // the component version _listens was worked out for
    bool _listens = true;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    // In the transform's local space.
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    const Vector3& size() const { return _size; }
    void SetSize(const Vector3& size);

private:
    Vector3 _center;
    Vector3 _size{1.0f, 1.0f, 1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    // Scaled by the largest axis of the lossy scale.
    float radius() const { return _radius; }
    void SetRadius(float radius);

private:
    Vector3 _center;
    float _radius = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    float radius() const { return _radius; }
    void SetRadius(float radius);
    // Whole height, caps included (never less than twice the radius).
    float height() const { return _height; }
    void SetHeight(float height);
    // Axis of the capsule in local space: 0 = X, 1 = Y (default), 2 = Z.
    int direction() const { return _direction; }
    void SetDirection(int axis);

private:
    Vector3 _center;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

// Triangle data for mesh colliders, built once and shared. Triangles are index triples;
// a triangle's front face is the side (v1 - v0) x (v2 - v0) points to.
class PhysicsMesh {
public:
    static std::shared_ptr<PhysicsMesh> Create(std::vector<Vector3> vertices, std::vector<int> indices);
    ~PhysicsMesh();
    PhysicsMesh(const PhysicsMesh&) = delete;
    PhysicsMesh& operator=(const PhysicsMesh&) = delete;

    const std::vector<Vector3>& vertices() const { return _vertices; }
    const std::vector<int>& indices() const { return _indices; }
    int triangleCount() const { return static_cast<int>(_indices.size() / 3); }
    const Bounds& bounds() const { return _bounds; }
    btBvhTriangleMeshShape* bulletShape() const { return _shape.get(); }

private:
    PhysicsMesh() = default;
    std::vector<Vector3> _vertices;
    std::vector<int> _indices;
    Bounds _bounds;
    std::unique_ptr<btTriangleIndexVertexArray> _arrays;
    std::unique_ptr<btBvhTriangleMeshShape> _shape;
};

// Static triangle-mesh geometry (level surfaces). Under a rigid body it moves with the
// body and pushes dynamic bodies, but its contacts do not act on its own body, and it
// adds nothing to the body's mass. A mesh trigger reports contact with its surface only.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    const std::shared_ptr<const PhysicsMesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<const PhysicsMesh> mesh);
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
        SetSharedMesh(PhysicsMesh::Create(std::move(vertices), std::move(indices)));
    }

private:
    std::shared_ptr<const PhysicsMesh> _mesh;
};

} // namespace engine
