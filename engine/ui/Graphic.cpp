/*
 * Supplies the default behaviour of a drawable element and the mesh helpers it builds on. Paint
 * fills a fresh mesh through the virtual PopulateMesh and hands it to the painter, so a subclass
 * can change the geometry alone or replace the painting. Enabling registers the graphic with the
 * world's UISystem and disabling removes it.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPainter.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace engine {

void UIMesh::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    // Taken before the vertices are added, so the new indices point past whatever the mesh already
    // holds.
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void UIMesh::AddQuad(const Rect& r, const Rect& uv, const Color32& color) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(UIVertex{Vector2(r.xMin(), r.yMin()), Vector2(uv.xMin(), uv.yMin()), color});
    vertices.push_back(UIVertex{Vector2(r.xMin(), r.yMax()), Vector2(uv.xMin(), uv.yMax()), color});
    vertices.push_back(UIVertex{Vector2(r.xMax(), r.yMax()), Vector2(uv.xMax(), uv.yMax()), color});
    vertices.push_back(UIVertex{Vector2(r.xMax(), r.yMin()), Vector2(uv.xMax(), uv.yMin()), color});
    // The corners run bottom-left, top-left, top-right, bottom-right, and both triangles share the
    // diagonal from the first to the third.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

float UIMesh::Area() const {
    float area = 0;
    // Adding 2 to i, rather than subtracting from size(), avoids unsigned wrap-around on an empty
    // mesh and skips an incomplete last triangle.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector2& a = vertices[indices[i]].position;
        const Vector2& b = vertices[indices[i + 1]].position;
        const Vector2& c = vertices[indices[i + 2]].position;
        // Half the cross product of two edges; the absolute value makes winding irrelevant.
        // Overlapping triangles are counted twice.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

RectTransform& Graphic::rectTransform() const {
    return GetRectTransform(gameObject());
}

Canvas* Graphic::canvas() const {
    return rectTransform().canvas();
}

Color Graphic::drawColor() const {
    Color c = color * _tint;
    c.a *= CanvasGroup::EffectiveAlpha(transform());
    return c;
}

void Graphic::PopulateMesh(UIMesh& mesh) const {
    mesh.Clear();
    // Vertices stay white; colour, tint and group alpha are combined separately in drawColor.
    mesh.AddQuad(rectTransform().rect(), Rect(0, 0, 1, 1), Color32(Color::white));
}

void Graphic::Paint(UIPainter& painter) const {
    UIMesh mesh;
    PopulateMesh(mesh);
    painter.DrawMesh(*this, mesh);
}

bool Graphic::IsRaycastLocationValid(const Vector2&) const {
    return true;
}

void Graphic::OnEnable() {
    GetRectTransform(gameObject());
    gameObject().world().System<UISystem>().Register(*this);
}

void Graphic::OnDisable() {
    // FindSystem may return null, in which case there is no registration to undo.
    if (auto* system = gameObject().world().FindSystem<UISystem>()) system->Unregister(*this);
}

} // namespace engine
