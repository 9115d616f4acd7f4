/*
 * Keeps a mesh renderer's world box in step with its mesh and transform, and builds ready-made
 * primitive objects. The box is recomputed only when the mesh, its local box or the transform's
 * version differs from the last call.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Compares exactly, with no tolerance, so even a tiny edit of the mesh's box refreshes the cached
// one.
bool Same(const Bounds& a, const Bounds& b) {
    return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
           a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.extents.z == b.extents.z;
}
} // namespace

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, MaterialPtr material) : _mesh(std::move(mesh)) {
    if (material) SetSharedMaterial(std::move(material));
}

Bounds MeshRenderer::bounds() const {
    // Without a mesh the box shrinks to a point at the object's position.
    if (!_mesh) return Bounds(transform().position(), Vector3::zero);
    const Transform& t = transform();
    const Bounds& local = _mesh->bounds();
    if (_boundsMesh == _mesh.get() && _boundsVersion == t.changeVersion() && Same(_boundsFrom, local))
        return _worldBounds;
    _worldBounds = TransformBounds(local, t.localToWorldMatrix());
    _boundsFrom = local;
    _boundsMesh = _mesh.get();
    _boundsVersion = t.changeVersion();
    return _worldBounds;
}

GameObject& CreatePrimitive(PrimitiveType type, std::string_view name, Transform* parent,
                            MaterialPtr material) {
    // Indexed by the enum's value, so the order must follow PrimitiveType: Plane is 4.
    static constexpr const char* names[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
    GameObject& object = GameObject::Create(name.empty() ? names[static_cast<int>(type)] : name, parent);
    object.AddComponent<MeshRenderer>(Mesh::Primitive(type), std::move(material));
    return object;
}

} // namespace engine
