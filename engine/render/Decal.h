#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace engine {

// A material drawn on a quad laid onto a surface: the quad lies in the object's
// local XY plane, size.x by size.y, and faces back along the object's forward axis
// (forward points into the surface). It sits surfaceDistance in front of the point it
// was placed at, so that overlapping decals and the surface do not fight for depth.
// With a projection target set, the decal shows only while that object is active.
class Decal : public Renderer {
public:
    Decal();
    RendererKind kind() const override { return RendererKind::Decal; }

    // Width, height and projection depth.
    const Vector3& size() const { return _size; }
    void SetSize(const Vector3& value) { _size = value; }
    float surfaceDistance() const { return _surfaceDistance; }
    void SetSurfaceDistance(float value) { _surfaceDistance = value; }
    // 0..1, multiplies the material's alpha.
    float fadeFactor() const { return _fade; }
    void SetFadeFactor(float value) { _fade = Mathf::Clamp01(value); }
    GameObject* projectionTarget() const { return _target.get(); }
    void SetProjectionTarget(GameObject* target) {
        _target = target;
        _hadTarget = target != nullptr;
    }

    // Moves the decal onto the surface at `point` whose normal is `normal`.
    void Place(const Vector3& point, const Vector3& normal);

    // Kept for decal tools that hide their helper mesh (nothing to hide here: the
    // renderer never draws a helper mesh).
    static bool hideMeshGlobally();
    static void SetHideMeshGlobally(bool value);

    // False while the projection target is set and inactive (or was destroyed).
    bool showsOnTarget() const;
    Bounds bounds() const override;
    void BuildGeometry(DynamicGeometry& out) const;

private:
    Vector3 _size{1, 1, 1};
    float _surfaceDistance = 0.001f;
    float _fade = 1;
    Ref<GameObject> _target;
    bool _hadTarget = false;
};

} // namespace engine
