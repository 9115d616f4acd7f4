/*
 * Manages a renderer's material slots and its place in the world's render system. A flag beside
 * each slot tells whether the material there belongs to this renderer: material() and materials()
 * copy where it doesn't, and the shared setters drop the claim. Enabling registers the renderer;
 * disabling or destroying unregisters it.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#include <cmath>

namespace engine {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

const MaterialPtr& Renderer::sharedMaterial() const {
    if (_materials.empty() || !_materials[0]) return Material::Default();
    return _materials[0];
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
        _own.push_back(false);
    } else {
        _materials[0] = std::move(material);
        _own[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    _materials = std::move(materials);
    _own.assign(_materials.size(), false);
}

const MaterialPtr& Renderer::material() {
    if (_materials.empty()) {
        _materials.push_back(nullptr);
        _own.push_back(false);
    }
    if (!_own[0] || !_materials[0]) {
        // The source may be the slot itself, so the copy is finished before the slot is
        // overwritten. An empty slot gets a copy of the default material, which keeps edits away
        // from the default that others share.
        const MaterialPtr& source = _materials[0] ? _materials[0] : Material::Default();
        _materials[0] = std::make_shared<Material>(*source);
        _own[0] = true;
    }
    return _materials[0];
}

const std::vector<MaterialPtr>& Renderer::materials() {
    // With no slots this returns an empty list, whereas material() makes slot 0.
    for (size_t i = 0; i < _materials.size(); ++i) {
        if (_own[i] && _materials[i]) continue;
        const MaterialPtr& source = _materials[i] ? _materials[i] : Material::Default();
        _materials[i] = std::make_shared<Material>(*source);
        _own[i] = true;
    }
    return _materials;
}

void Renderer::SetMaterial(MaterialPtr material) {
    SetSharedMaterial(std::move(material));
    // A null slot isn't owned: HasOwnMaterial() reports false until material() puts a copy there.
    _own[0] = _materials[0] != nullptr;
}

void Renderer::SetMaterials(std::vector<MaterialPtr> materials) {
    _materials = std::move(materials);
    _own.assign(_materials.size(), true);
    for (size_t i = 0; i < _materials.size(); ++i)
        _own[i] = _materials[i] != nullptr;
}

bool Renderer::HasOwnMaterial(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < _own.size() && _own[static_cast<size_t>(slot)];
}

void Renderer::OnEnable() {
    gameObject().world().System<RenderSystem>().Register(*this);
    OnRendererEnable();
}

void Renderer::OnDisable() {
    // The hook runs before unregistering, the reverse of the order in OnEnable().
    OnRendererDisable();
    if (auto* system = gameObject().world().FindSystem<RenderSystem>()) system->Unregister(*this);
}

void Renderer::OnDestroy() {
    if (!_registered) return;
    if (auto* system = gameObject().world().FindSystem<RenderSystem>()) system->Unregister(*this);
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix) {
    Vector3 centre = matrix.MultiplyPoint3x4(local.center);
    Vector3 e = local.extents;
    // Extents of the rotated box: sum of the absolute axis contributions.
    Vector3 ax = matrix.MultiplyVector(Vector3(e.x, 0, 0));
    Vector3 ay = matrix.MultiplyVector(Vector3(0, e.y, 0));
    Vector3 az = matrix.MultiplyVector(Vector3(0, 0, e.z));
    // A quarter turn about z takes extents (2, 1, 3) to ax (0, 2, 0), ay (-1, 0, 0) and az (0, 0,
    // 3), giving (1, 2, 3); without the absolute values x would come out as -1.
    Vector3 extents(std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                    std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                    std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z));
    Bounds result;
    result.center = centre;
    result.extents = extents;
    return result;
}

} // namespace engine
