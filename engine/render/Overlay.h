#pragma once

#include <functional>

struct ImDrawList;
struct ImFont;

namespace engine {

class Texture;

// What an overlay paints with: the immediate-mode library's draw list for the frame
// (top-left origin, in its points), the screen size in pixels, how many pixels make a
// point (1 except on high-density screens) and the handle of a texture.
struct OverlayContext {
    ImDrawList* drawList = nullptr;
    ImFont* font = nullptr;
    int width = 0;
    int height = 0;
    float pixelsPerPoint = 1.0f;
    std::function<void*(const Texture&)> texture;
};

// Something painted over the 3D frame: the interface, debug windows, prompts.
// Lower orders paint first (underneath).
class IOverlayPainter {
public:
    virtual ~IOverlayPainter() = default;
    virtual int overlayOrder() const { return 0; }
    virtual void PaintOverlay(OverlayContext& context) = 0;
};

} // namespace engine
