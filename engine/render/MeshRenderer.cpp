#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, MaterialPtr material) : _mesh(std::move(mesh)) {
    if (material) SetSharedMaterial(std::move(material));
}

Bounds MeshRenderer::bounds() const {
    if (!_mesh) return Bounds(transform().position(), Vector3::zero);
    return TransformBounds(_mesh->bounds(), transform().localToWorldMatrix());
}

GameObject& CreatePrimitive(PrimitiveType type, std::string_view name, Transform* parent,
                            MaterialPtr material) {
    static constexpr const char* names[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
    GameObject& object = GameObject::Create(name.empty() ? names[static_cast<int>(type)] : name, parent);
    object.AddComponent<MeshRenderer>(Mesh::Primitive(type), std::move(material));
    return object;
}

} // namespace engine
