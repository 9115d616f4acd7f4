#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace engine {

class Canvas;
class RectTransform;
class UIPainter;

// A vertex of interface geometry, in the graphic's local space (relative to its pivot).
struct UIVertex {
    Vector2 position;
    Vector2 uv;
    Color32 color;
};

struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::shared_ptr<Texture> texture; // none: plain colour

    void Clear() {
        vertices.clear();
        indices.clear();
        texture.reset();
    }
    void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c);
    void AddQuad(const Rect& rect, const Rect& uv, const Color32& color);
    // Total area covered by the triangles.
    float Area() const;
};

// Base of everything an interface draws (images, raw images, texts). It draws
// while it is enabled and active under a canvas, in hierarchy order (later siblings
// on top), and takes pointer hits while raycastTarget is set.
class Graphic : public Component {
public:
    Color color = Color::white;
    bool raycastTarget = true;

    RectTransform& rectTransform() const;
    Canvas* canvas() const;

    // Multiplies the colour without changing it (buttons tint their graphic this way).
    const Color& canvasTint() const { return _tint; }
    void SetCanvasTint(const Color& tint) { _tint = tint; }
    // Colour times tint times the canvas groups' alpha.
    Color drawColor() const;

    // The geometry in local space (headless too).
    virtual void PopulateMesh(UIMesh& mesh) const;
    // Drawing through the painter (the default draws PopulateMesh).
    virtual void Paint(UIPainter& painter) const;
    // A hit inside the rect at `localPoint` counts (images test their sprite's alpha).
    virtual bool IsRaycastLocationValid(const Vector2& localPoint) const;
    virtual void SetNativeSize() {}

    void OnEnable() override;
    void OnDisable() override;

private:
    Color _tint = Color::white;
};

} // namespace engine
