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
    Color ambient;       // from the sky: what faces turned up receive
    Color groundAmbient; // bounced from the ground: what faces turned down receive
};

// The render features that cost time and can be switched off (settings, low-end machines).
struct RenderFeatures {
    bool shadows = true;      // the sun's shadow map
    bool antiAliasing = true; // multisampling, or an edge filter where it is missing
    bool fog = true;          // distance fog toward the horizon
    bool toneMapping = true;  // a filmic curve from the lit image to the screen
};

// The sky cameras clear to with CameraClearFlags::Skybox, and the fog that fades toward it.
struct SkyState {
    Color zenith;
    Color horizon;
    Color ground; // below the horizon, past the level
    float fogDensity = 0;
    float fogStart = 0; // metres from the camera before fog begins
};

// The sun's shadow map for this frame: fitted around what the first screen camera sees
// nearby, drawn with every shadow caster that can throw a shadow into it.
struct ShadowState {
    bool enabled = false;
    Matrix4x4 viewProjection; // world to the light's clip space
    float worldTexel = 0;     // metres one shadow-map texel covers
    int size = 2048;
    // The casters that stood still for a while come first (`staticCount` of them): the
    // backend keeps their map and redraws it only when `staticVersion` changes (one of
    // them moved, left or came, or the light's box moved); the rest are drawn each frame.
    std::vector<Renderer*> casters;
    size_t staticCount = 0;
    uint64_t staticVersion = 0;
};

// One material slot of one renderer that a camera sees.
struct DrawItem {
    Renderer* renderer = nullptr;
    int slot = 0;
    Material* material = nullptr;
    float distance = 0;    // from the camera, for sorting
    int queue = 0;         // the material's render queue, for sorting
    uint32_t sequence = 0; // the order the view found it in: ties in sorting keep it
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
    RenderFeatures features;
    SkyState sky;
    ShadowState shadow;
    std::vector<CameraView> views;
    std::vector<OutlineHighlight*> outlines;
    float renderScale = 1.0f;
    float exposure = 1.0f; // with tone mapping: how bright the lit image is taken to be
    int screenWidth = 0;
    int screenHeight = 0;
};

// What the render system draws with: the window's OpenGL renderer or the null one.
class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    virtual const char* name() const = 0;
    virtual bool hasWindow() const = 0;
    // Whether Render reads the views' draw order and the shadow map's casters; a backend
    // that draws nothing leaves them to be worked out when lastFrame() is read.
    virtual bool drawsFrame() const { return true; }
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
