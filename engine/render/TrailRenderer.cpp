/*
 * Records where a moving object has been and turns those points into a camera-facing ribbon
 * request. Simulate ages, drops and adds points at the back of a queue, so the front is the
 * oldest; BuildGeometry walks it in reverse, starting from the object itself.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

namespace engine {

TrailRenderer::TrailRenderer() {
    SetSharedMaterial(Material::Create(ShaderKind::Line));
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error(fmt::format("TrailRenderer {}: no point {} (it has {})", name(), index, positionCount()));
        return Vector3::zero;
    }
    return _points[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(const Vector3& position) {
    _points.push_back(Point{position, 0.0f});
}

void TrailRenderer::Simulate(float deltaTime) {
    for (Point& p : _points)
        p.age += deltaTime;
    // New points start at age 0 and all age equally, so the search can stop at the first one still
    // young enough.
    while (!_points.empty() && _points.front().age >= _time)
        _points.pop_front();
    Vector3 here = transform().position();
    if (_emitting) {
        // While emitting, an emptied trail gets a point again in this same call, so the
        // destruction below needs emission to be off.
        if (_points.empty() || Vector3::Distance(_points.back().position, here) >= _minVertexDistance)
            AddPosition(here);
    }
    if (!_points.empty()) _hadPoints = true;
    if (_autodestruct && _hadPoints && _points.empty()) Object::Destroy(&gameObject());
}

Bounds TrailRenderer::bounds() const {
    Vector3 here = transform().position();
    Bounds result(here, Vector3::zero);
    for (const Point& p : _points)
        result.Encapsulate(p.position);
    // The points are the ribbon's centre line, so the box grows by the larger width.
    result.Expand(Mathf::Max(_style.startWidth, _style.endWidth));
    return result;
}

void TrailRenderer::BuildGeometry(const Vector3& cameraPosition, DynamicGeometry& out) const {
    // Newest first so that the start values sit at the object.
    std::vector<Vector3> points;
    points.reserve(_points.size() + 1);
    Vector3 here = transform().position();
    points.push_back(here);
    for (auto it = _points.rbegin(); it != _points.rend(); ++it) {
        // A point just added by Simulate can equal the object's position; skipping repeats avoids
        // zero-length segments.
        if (it->position == points.back()) continue;
        points.push_back(it->position);
    }
    BuildRibbon(points, _style, cameraPosition, out);
}

} // namespace engine
