#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

class RenderSystem;

enum class RendererKind { Mesh, SkinnedMesh, Line, Trail, Particles, Decal };
enum class ShadowCastingMode { Off, On };

// Base of everything that draws: the material slots and the enabled flag (a
// disabled renderer, or one on an inactive object, is not drawn). Materials are
// shared until this renderer asks for its own: material() and materials() copy the
// shared ones on first use, so a change through them never reaches another renderer;
// sharedMaterial() is the shared one itself.
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    virtual RendererKind kind() const = 0;

    // Slot 0 (the default material when there is none).
    const MaterialPtr& sharedMaterial() const;
    void SetSharedMaterial(MaterialPtr material);
    const std::vector<MaterialPtr>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    int materialCount() const { return static_cast<int>(_materials.size()); }

    // This renderer's own copy of slot 0, made on the first call (slot 0 is created
    // when there is none).
    const MaterialPtr& material();
    // Own copies of every slot.
    const std::vector<MaterialPtr>& materials();
    // Gives this renderer `material` as its own slot 0 (no copy is made of it later).
    void SetMaterial(MaterialPtr material);
    void SetMaterials(std::vector<MaterialPtr> materials);
    bool HasOwnMaterial(int slot = 0) const;

    ShadowCastingMode shadowCastingMode() const { return _castShadows; }
    void SetShadowCastingMode(ShadowCastingMode mode) { _castShadows = mode; }
    bool receiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool value) { _receiveShadows = value; }
    // How much of it shows, 1 (all) .. 0 (none): in between it dissolves in a fine
    // pattern while staying an opaque surface (a camera too close to a body fades it).
    float fade() const { return _fade; }
    void SetFade(float value) { _fade = value < 0 ? 0 : (value > 1 ? 1 : value); }
    // Among transparent draws of the same queue, higher orders draw later.
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int value) { _sortingOrder = value; }

    // World-space box around what this renderer draws.
    virtual Bounds bounds() const = 0;
    // True while the renderer is enabled and its object active (it would be drawn
    // by a camera that sees it).
    bool isRegistered() const { return _registered; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() override;

protected:
    virtual void OnRendererEnable() {}
    virtual void OnRendererDisable() {}

private:
    friend class RenderSystem;
    friend struct RenderStats;
    std::vector<MaterialPtr> _materials;
    std::vector<bool> _own;
    ShadowCastingMode _castShadows = ShadowCastingMode::On;
    bool _receiveShadows = true;
    float _fade = 1.0f;
    int _sortingOrder = 0;
    bool _registered = false;
    RendererKind _kind = RendererKind::Mesh; // kind(), kept when it is registered
    // The render stamp of the last frame a camera drew it in (0: never).
    uint64_t _drawnStamp = 0;
    // Whether it was a shadow caster the last shadow frame, and how it looked then, so
    // still ones can be drawn once.
    uint64_t _shadowSeen = 0;
    Matrix4x4 _shadowModel;
    uint32_t _shadowTransformVersion = 0; // the transform's version when _shadowModel was taken
    uint64_t _shadowMesh = 0, _shadowMeshVersion = 0;
    int _shadowStillFrames = 0;
    bool _shadowDoubleSided = false;
};

// World-space box of a local box under a matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);

} // namespace engine
