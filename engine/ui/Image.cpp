/*
 * Builds an image's geometry, whole or partly filled, and tests pointer hits against the sprite's
 * alpha. PopulateMesh takes the area from drawRect, then emits one quad or, for radial fills, a
 * triangle fan from AddRadialFill. UvAt maps local points to texture coordinates for partial fills
 * and hit tests alike, so a hit samples the texel mapped to that point. Sprite lookups go through
 * overrideSprite, which falls back to the normal sprite.
 */
#include "engine/ui/Image.h"

#include "engine/core/Mathf.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Vector2 UvAt(const Rect& rect, const Rect& uv, const Vector2& p) {
    // A rect without width maps to the left edge of the uv range instead of dividing by zero.
    float fx = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
    float fy = rect.height != 0 ? (p.y - rect.y) / rect.height : 0;
    return Vector2(uv.x + fx * uv.width, uv.y + fy * uv.height);
}

// Where the ray from `center` at `degrees` leaves the rect.
Vector2 EdgePoint(const Rect& rect, const Vector2& center, float degrees) {
    float a = degrees * Mathf::Deg2Rad;
    Vector2 d(std::cos(a), std::sin(a));
    // The cosine of 90 degrees comes out as a tiny non-zero float. With the centre on the rect's
    // left edge, a tiny negative d.x would give tx = 0 and collapse the point onto the centre;
    // snapping to 0 makes that axis infinite instead.
    if (std::fabs(d.x) < 1e-6f) d.x = 0;
    if (std::fabs(d.y) < 1e-6f) d.y = 0;
    float tx = d.x > 0   ? (rect.xMax() - center.x) / d.x
               : d.x < 0 ? (rect.xMin() - center.x) / d.x
                         : Mathf::Infinity;
    float ty = d.y > 0   ? (rect.yMax() - center.y) / d.y
               : d.y < 0 ? (rect.yMin() - center.y) / d.y
                         : Mathf::Infinity;
    // The ray leaves through whichever edge it reaches first.
    float t = std::max(0.0f, std::min(tx, ty));
    Vector2 p = center + d * t;
    // Removes rounding error that could put the point slightly outside the rect.
    return Vector2(Mathf::Clamp(p.x, rect.xMin(), rect.xMax()), Mathf::Clamp(p.y, rect.yMin(), rect.yMax()));
}

} // namespace

void AddRadialFill(UIMesh& mesh, const Rect& rect, const Rect& uv, const Vector2& center, float startDegrees,
                   float sweepDegrees, const Color32& color) {
    if (std::fabs(sweepDegrees) < 1e-4f || rect.width <= 0 || rect.height <= 0) return;
    float direction = sweepDegrees < 0 ? -1.0f : 1.0f;
    // More than a full turn would draw parts of the rect twice.
    float span = std::min(std::fabs(sweepDegrees), 360.0f);
    // Corners passed on the way, by how far into the sweep they lie.
    std::vector<std::pair<float, Vector2>> points;
    const Vector2 corners[4] = {rect.min(), Vector2(rect.xMin(), rect.yMax()), rect.max(),
                                Vector2(rect.xMax(), rect.yMin())};
    for (const Vector2& corner : corners) {
        Vector2 d = corner - center;
        // A corner lying on the centre has no direction; this happens with Radial90, whose centre
        // is a corner.
        if (d.SqrMagnitude() < 1e-8f) continue;
        float angle = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // Measures degrees travelled from the start in the sweep's own direction. Clockwise from
        // -90, the top-left corner of a square at 135 gives -225, which wraps to 135.
        float progress = std::fmod((angle - startDegrees) * direction, 360.0f);
        if (progress < 0) progress += 360.0f;
        // Corners at either end of the sweep are left out because EdgePoint already adds those
        // points, and repeats would make empty triangles.
        if (progress > 1e-4f && progress < span - 1e-4f) points.emplace_back(progress, corner);
    }
    // The fan joins neighbouring boundary points, so they must follow the order of the sweep.
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vector2> boundary;
    boundary.push_back(EdgePoint(rect, center, startDegrees));
    for (const auto& [progress, corner] : points)
        boundary.push_back(corner);
    boundary.push_back(EdgePoint(rect, center, startDegrees + direction * span));
    UIVertex c{center, UvAt(rect, uv, center), color};
    // A full turn from the bottom midpoint has a start, four corners and an end, so six points
    // make five triangles.
    for (size_t i = 0; i + 1 < boundary.size(); ++i) {
        UIVertex a{boundary[i], UvAt(rect, uv, boundary[i]), color};
        UIVertex b{boundary[i + 1], UvAt(rect, uv, boundary[i + 1]), color};
        mesh.AddTriangle(c, a, b);
    }
}

void Image::SetNativeSize() {
    const auto& shown = overrideSprite();
    if (!shown) return;
    rectTransform().SetSizeDelta(Vector2(shown->rect().width, shown->rect().height));
}

Rect Image::drawRect() const {
    Rect r = rectTransform().rect();
    const auto& shown = overrideSprite();
    if (!preserveAspect || !shown || shown->rect().height <= 0 || r.height <= 0) return r;
    float spriteAspect = shown->rect().width / shown->rect().height;
    float rectAspect = r.width / r.height;
    Vector2 centre = r.center();
    // The wider shape keeps the full width and is centred vertically: a 200x100 sprite in a
    // 100x100 rect becomes 100x50 with 25 free above and below.
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        return Rect(r.x, centre.y - h * 0.5f, r.width, h);
    }
    float w = r.height * spriteAspect;
    return Rect(centre.x - w * 0.5f, r.y, w, r.height);
}

void Image::PopulateMesh(UIMesh& mesh) const {
    mesh.Clear();
    const auto& shown = overrideSprite();
    Rect r = drawRect();
    Rect uv = shown ? shown->uvRect() : Rect(0, 0, 1, 1);
    if (shown) mesh.texture = shown->texture();
    Color32 white(Color::white);
    // Every type except Filled is drawn as a single stretched quad.
    if (type != Type::Filled) {
        mesh.AddQuad(r, uv, white);
        return;
    }
    float fill = _fillAmount;
    // An empty fill leaves a mesh without triangles.
    if (fill <= 0) return;
    switch (fillMethod) {
    case FillMethod::Horizontal: {
        // The uv range is cut along with the rect, so the sprite is revealed, not squashed. A
        // 200-wide image at 0.25 from the right shows its last 50 units with the last quarter of
        // the uv range.
        float w = r.width * fill;
        Rect part = fillOrigin == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height);
        mesh.AddQuad(part,
                     Rect::MinMaxRect(UvAt(r, uv, part.min()).x, UvAt(r, uv, part.min()).y,
                                      UvAt(r, uv, part.max()).x, UvAt(r, uv, part.max()).y),
                     white);
        break;
    }
    case FillMethod::Vertical: {
        float h = r.height * fill;
        Rect part = fillOrigin == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h);
        mesh.AddQuad(part,
                     Rect::MinMaxRect(UvAt(r, uv, part.min()).x, UvAt(r, uv, part.min()).y,
                                      UvAt(r, uv, part.max()).x, UvAt(r, uv, part.max()).y),
                     white);
        break;
    }
    case FillMethod::Radial90: {
        // Wraps any origin into 0..3, negatives included: -1 % 4 is -1 in C++, and adding 4 gives
        // 3.
        int o = ((fillOrigin % 4) + 4) % 4;
        const Vector2 centres[4] = {r.min(), Vector2(r.xMin(), r.yMax()), r.max(),
                                    Vector2(r.xMax(), r.yMin())};
        // Clockwise each corner's quarter starts here (counter-clockwise at its other edge).
        const float starts[4] = {90, 0, -90, 180};
        // Both directions cover the same quarter from opposite edges: at the bottom-left,
        // clockwise runs from 90 to 0 and counter-clockwise from 0 to 90.
        float start = fillClockwise ? starts[o] : starts[o] - 90;
        AddRadialFill(mesh, r, uv, centres[o], start, (fillClockwise ? -90.0f : 90.0f) * fill, white);
        break;
    }
    case FillMethod::Radial180: {
        int o = ((fillOrigin % 4) + 4) % 4;
        Vector2 c = r.center();
        const Vector2 centres[4] = {Vector2(c.x, r.yMin()), Vector2(r.xMin(), c.y), Vector2(c.x, r.yMax()),
                                    Vector2(r.xMax(), c.y)};
        // From an edge's midpoint the sweep starts along that edge: at the bottom, clockwise runs
        // from 180 over the top to 0, and counter-clockwise starts at 0.
        const float starts[4] = {180, 90, 0, -90};
        float start = fillClockwise ? starts[o] : starts[o] - 180;
        AddRadialFill(mesh, r, uv, centres[o], start, (fillClockwise ? -180.0f : 180.0f) * fill, white);
        break;
    }
    case FillMethod::Radial360: {
        int o = ((fillOrigin % 4) + 4) % 4;
        // A full circle needs no separate counter-clockwise start, since both directions leave
        // from the same ray.
        const float starts[4] = {-90, 0, 90, 180};
        AddRadialFill(mesh, r, uv, r.center(), starts[o], (fillClockwise ? -360.0f : 360.0f) * fill, white);
        break;
    }
    }
}

bool Image::IsRaycastLocationValid(const Vector2& localPoint) const {
    if (alphaHitTestMinimumThreshold <= 0) return true;
    const auto& shown = overrideSprite();
    // With no texture to sample, the alpha test is skipped and the hit counts.
    if (!shown || !shown->texture()) return true;
    Rect r = drawRect();
    // With preserveAspect the drawn area can be smaller than the rect, so hits in the empty
    // margins are refused.
    if (!r.Contains(localPoint)) return false;
    Vector2 uv = UvAt(r, shown->uvRect(), localPoint);
    return shown->texture()->GetPixelBilinear(uv.x, uv.y).a >= alphaHitTestMinimumThreshold;
}

} // namespace engine
