#pragma once

#include "engine/render/Overlay.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <vector>

namespace engine {

class Camera;

// Turns interface graphics into the immediate-mode library's draw list: local
// geometry goes through the graphic's transform (screen pixels under an overlay
// canvas; through the canvas's camera for a world-space canvas), then to the draw
// list's top-left points.
class UIPainter {
public:
    explicit UIPainter(OverlayContext& context) : _context(context) {}

    void DrawMesh(const Graphic& graphic, const UIMesh& mesh);
    void DrawText(const Text& text, const std::vector<Text::Line>& lines,
                  const std::vector<Vector2>& origins);

private:
    // Local point of `graphic` to draw-list coordinates; false when it is behind the camera.
    bool Project(const Graphic& graphic, const Vector2& local, float& x, float& y) const;
    const Camera* CameraFor(const Graphic& graphic) const;

    OverlayContext& _context;
};

} // namespace engine
