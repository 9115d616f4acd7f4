#pragma once

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector.h"
#include "engine/render/Camera.h"
#include "engine/render/Rect.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class OutlineHighlight;
class RenderSystem;
class Renderer;
class Texture;

// Geometry made on the CPU each frame (lines, trails, particles, decals).
struct DynamicVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color32 color;
};

struct DynamicGeometry {
    std::vector<DynamicVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    // a b c d around a quad, clockwise seen from its front.
    void AddQuad(const DynamicVertex& a, const DynamicVertex& b, const DynamicVertex& c,
                 const DynamicVertex& d);
};

struct LightingState {
    bool hasLight = false;
    Vector3 direction = Vector3(0, -1, 0); // the way the light travels
    Color color = Color::white;
    float intensity = 1.0f;
    Color ambient;
};

// One material slot of one renderer that a camera sees.
struct DrawItem {
    Renderer* renderer = nullptr;
    int slot = 0;
    Material* material = nullptr;
    float distance = 0; // from the camera, for sorting
};

struct CameraView {
    Camera* camera = nullptr;
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 position;
    Vector3 forward;
    Rect pixelRect;
    std::shared_ptr<RenderTexture> target; // none: the screen
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color background;
    std::vector<DrawItem> opaque;      // by queue, then front to back
    std::vector<DrawItem> transparent; // by queue, then back to front
};

// Everything one frame draws, culled and sorted; render-texture cameras come first.
struct FrameData {
    LightingState lighting;
    std::vector<CameraView> views;
    std::vector<OutlineHighlight*> outlines;
    float renderScale = 1.0f;
    int screenWidth = 0;
    int screenHeight = 0;
};

// What the render system draws with: the window's OpenGL renderer or the null one.
class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    virtual const char* name() const = 0;
    virtual bool hasWindow() const = 0;
    // Draws the frame and paints the overlays (system.PaintOverlays).
    virtual void Render(const FrameData& frame, RenderSystem& system) = 0;
    // Shows what Render drew (after screenshots have read it).
    virtual void Present() {}
    // The frame Render drew last, top row first. False when there is none.
    virtual bool ReadScreenPixels(std::vector<Color32>& pixels, int& width, int& height) = 0;
    // The handle the overlay draw lists use for a texture (nullptr headless).
    virtual void* OverlayTexture(const Texture&) { return nullptr; }
};

} // namespace engine
