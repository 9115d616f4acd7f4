/*
 * Turns a list of points into a flat ribbon that faces the camera. LineRenderer stores the points
 * and style; GetWorldPositions brings them into world space and closes loops, and both bounds and
 * BuildGeometry start from its result. BuildGeometry passes them to BuildRibbon, which computes
 * two edge vertices per point and joins neighbouring points through AddQuad. Output is appended,
 * so several ribbons can share one DynamicGeometry.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

namespace engine {

void DynamicGeometry::AddQuad(const DynamicVertex& a, const DynamicVertex& b, const DynamicVertex& c,
                              const DynamicVertex& d) {
    // Taken before the insert so the indices point at the new corners: with 4 vertices present
    // they are 4, 5, 6 and 4, 6, 7.
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

LineRenderer::LineRenderer() {
    SetSharedMaterial(Material::Create(ShaderKind::Line));
}

void LineRenderer::SetPositionCount(int count) {
    _positions.resize(static_cast<size_t>(count < 0 ? 0 : count));
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error(fmt::format("LineRenderer {}: no point {} (it has {})", name(), index, positionCount()));
        return Vector3::zero;
    }
    return _positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error(fmt::format("LineRenderer {}: no point {} (it has {})", name(), index, positionCount()));
        return;
    }
    _positions[static_cast<size_t>(index)] = position;
}

void LineRenderer::GetWorldPositions(std::vector<Vector3>& out) const {
    out.clear();
    if (_worldSpace) {
        out = _positions;
    } else {
        Matrix4x4 m = transform().localToWorldMatrix();
        for (const Vector3& p : _positions)
            out.push_back(m.MultiplyPoint3x4(p));
    }
    // Repeating the first point closes the ribbon; two points stay open, since the way back would
    // retrace the same segment.
    if (_loop && out.size() > 2) out.push_back(out.front());
}

Bounds LineRenderer::bounds() const {
    std::vector<Vector3> points;
    GetWorldPositions(points);
    if (points.empty()) return Bounds(transform().position(), Vector3::zero);
    Bounds result(points[0], Vector3::zero);
    for (const Vector3& p : points)
        result.Encapsulate(p);
    // The points alone give a box without the ribbon's thickness, so it grows by the wider end.
    result.Expand(Mathf::Max(_startWidth, _endWidth) * _widthMultiplier);
    return result;
}

void LineRenderer::BuildGeometry(const Vector3& cameraPosition, DynamicGeometry& out) const {
    std::vector<Vector3> points;
    GetWorldPositions(points);
    RibbonStyle style{_startWidth * _widthMultiplier, _endWidth * _widthMultiplier, _startColor, _endColor,
                      _textureMode};
    BuildRibbon(points, style, cameraPosition, out);
}

void BuildRibbon(const std::vector<Vector3>& points, const RibbonStyle& style, const Vector3& cameraPosition,
                 DynamicGeometry& out) {
    if (points.size() < 2) return;
    std::vector<float> along(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i)
        along[i] = along[i - 1] + Vector3::Distance(points[i - 1], points[i]);
    float total = along.back();
    // Coinciding points give no direction, and t below would divide by zero.
    if (total <= 1e-6f) return;
    std::vector<DynamicVertex> left, right;
    Vector3 lastSide = Vector3::right;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i];
        // An inner point spans its two neighbours, which smooths corners; the ends clamp to
        // themselves and use their one segment.
        Vector3 tangent =
            (points[i + 1 < points.size() ? i + 1 : i] - points[i > 0 ? i - 1 : 0]).Normalized();
        Vector3 toCamera = (cameraPosition - p).Normalized();
        Vector3 side = Vector3::Cross(tangent, toCamera).Normalized();
        // Looking straight along the line: keep the previous side so the strip does not vanish.
        if (side == Vector3::zero) side = lastSide;
        lastSide = side;
        float t = along[i] / total;
        float width = Mathf::LerpUnclamped(style.startWidth, style.endWidth, t);
        Color32 color(Color::LerpUnclamped(style.startColor, style.endColor, t));
        // Points at 0, 2 and 5 along the line get u 0, 0.4, 1 stretched, or 0, 2, 5 tiled.
        float u = style.textureMode == LineTextureMode::Stretch ? t : along[i];
        left.push_back(DynamicVertex{p - side * (width * 0.5f), toCamera, Vector2(u, 0), color});
        right.push_back(DynamicVertex{p + side * (width * 0.5f), toCamera, Vector2(u, 1), color});
    }
    // Corners are copied per quad, so 3 points give 2 quads with 8 vertices.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        out.AddQuad(left[i], left[i + 1], right[i + 1], right[i]);
}

} // namespace engine
