/*
 * Draws meshes and text lines into an ImGui draw list. Both paths bring local points through
 * Project, which applies the graphic's transform, the camera of a world-space canvas, and the flip
 * to top-left coordinates. Nothing is drawn for a fully transparent tint or without a draw list.
 */
#include "engine/ui/UIPainter.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>

namespace engine {
namespace {

ImU32 Pack(const Color& c) {
    Color32 b(c);
    return IM_COL32(b.r, b.g, b.b, b.a);
}

} // namespace

const Camera* UIPainter::CameraFor(const Graphic& graphic) const {
    Canvas* canvas = graphic.canvas();
    return canvas ? canvas->eventCamera() : nullptr;
}

bool UIPainter::Project(const Graphic& graphic, const Vector2& local, float& x, float& y) const {
    Vector3 world = graphic.transform().TransformPoint(Vector3(local.x, local.y, 0));
    Vector3 screen = world;
    Canvas* canvas = graphic.canvas();
    if (canvas && canvas->renderMode == CanvasRenderMode::WorldSpace) {
        const Camera* camera = canvas->eventCamera();
        if (!camera) return false;
        screen = camera->WorldToScreenPoint(world);
        if (screen.z <= 0) return false;
    }
    float ppp = _context.pixelsPerPoint > 0 ? _context.pixelsPerPoint : 1.0f;
    x = screen.x / ppp;
    // Screen y grows upward and the draw list's downward: y 1000 on a height of 1080, at 2 pixels
    // per point, becomes 40.
    y = (static_cast<float>(_context.height) - screen.y) / ppp;
    return true;
}

void UIPainter::DrawMesh(const Graphic& graphic, const UIMesh& mesh) {
    if (mesh.indices.empty() || !_context.drawList) return;
    Color tint = graphic.drawColor();
    if (tint.a <= 0) return;
    ImDrawList* list = _context.drawList;
    void* texture = mesh.texture && _context.texture ? _context.texture(*mesh.texture) : nullptr;
    // This uv points at the white texel of ImGui's font atlas, so untextured meshes show their
    // plain vertex colour.
    ImVec2 white = list->_Data->TexUvWhitePixel;
    std::vector<ImVec2> points(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        // All points are projected before anything is reserved, because PrimReserve must be
        // matched by exactly that many writes. One point that fails drops the whole mesh.
        if (!Project(graphic, mesh.vertices[i].position, points[i].x, points[i].y)) return;
    }
    if (texture) list->PushTextureID(texture);
    auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    list->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
    // Mesh indices count from 0, the draw list's from its current vertex: with base 40, index 2
    // becomes 42.
    for (uint32_t index : mesh.indices)
        list->PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const UIVertex& v = mesh.vertices[i];
        ImVec2 uv = texture ? ImVec2(v.uv.x, v.uv.y) : white;
        list->PrimWriteVtx(points[i], uv, Pack(Color(v.color) * tint));
    }
    if (texture) list->PopTextureID();
}

void UIPainter::DrawText(const Text& text, const std::vector<Text::Line>& lines,
                         const std::vector<Vector2>& origins) {
    if (!_context.drawList || !_context.font) return;
    Color tint = text.drawColor();
    if (tint.a <= 0) return;
    ImU32 color = Pack(tint);
    for (size_t i = 0; i < lines.size() && i < origins.size(); ++i) {
        if (lines[i].text.empty()) continue;
        float x0, y0, x1, y1;
        if (!Project(text, origins[i], x0, y0)) continue;
        if (!Project(text, origins[i] - Vector2(0, text.fontSize), x1, y1)) continue;
        // The font size is the projected distance between the line's top and a point fontSize
        // below it, so scale and perspective are included: 14 units at 2 pixels per point give 7.
        float size = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        if (size < 1) continue;
        _context.drawList->AddText(_context.font, size, ImVec2(x0, y0), color, lines[i].text.c_str());
    }
}

} // namespace engine
