/*
 * Places a two-point line running from an offset point to the object itself, then shows or hides
 * it. The positions are read when Enable runs, so they reflect where the object stood at that
 * call.
 */
#include "foundation/render/RayMarker.h"

#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

void RayMarker::Start() {
    if (engine::LineRenderer* ray = _ray.get()) {
        const engine::MaterialPtr& material = ray->material();
        material->SetTextureScale("_MainTex", engine::Vector2(Length.x, Length.y));
        material->SetTextureScale("_Noise", engine::Vector2(Length.z, Length.w));
    }
    if (_defaultState) Enable();
}

void RayMarker::Enable() {
    engine::LineRenderer* ray = _ray.get();
    if (!ray) return;
    engine::Vector3 position = transform().position();
    // Both indices written below must exist; a longer line keeps its further points.
    if (ray->positionCount() < 2) ray->SetPositionCount(2);
    ray->SetPosition(0, position + _offset);
    ray->SetPosition(1, position);
    ray->SetEnabled(true);
}

void RayMarker::Disable() {
    if (engine::LineRenderer* ray = _ray.get()) ray->SetEnabled(false);
}
