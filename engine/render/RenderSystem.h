#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderBackend.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class ImGuiHost;
class Light;
class OutlineHighlight;
class ParticleSystem;
class Renderer;
class TrailRenderer;
class Window;

// Frame-wide render settings.
struct RenderSettings {
    // Ambient light from above (the sky) and from below (the ground's bounce).
    Color ambientLight{0.4f, 0.4f, 0.4f, 1.0f};
    Color groundAmbient{0.2f, 0.19f, 0.17f, 1.0f};
    // The sky cameras clear to with CameraClearFlags::Skybox: skyColor at the horizon,
    // darkening to the zenith colour overhead; the sun shows where the light comes from.
    Color skyColor{0.52f, 0.68f, 0.86f, 1.0f};
    Color skyZenithColor{0.22f, 0.42f, 0.78f, 1.0f};
    Color skyGroundColor{0.42f, 0.45f, 0.45f, 1.0f};
    // Fog: none for the first fogStart metres, then thicker with distance.
    float fogDensity = 0.012f;
    float fogStart = 12.0f;
    // How far from the camera shadows reach, and the shadow map's size in texels.
    float shadowDistance = 45.0f;
    int shadowMapSize = 2048;
    // With tone mapping: brightness of the lit image before the filmic curve.
    float exposure = 1.0f;
    RenderFeatures features;
};

// What the last frame drew: for tests and the frame's statistics line.
struct RenderStats {
    int frames = 0;
    int views = 0;
    int drawItems = 0;
    std::vector<Ref<Renderer>> drawn; // every renderer some camera drew last frame
    uint64_t stamp = 0;               // the frame's render stamp (renderers drawn carry it)
    bool Drew(const Renderer* renderer) const;
};

// The world's renderer: keeps every camera, light and renderer that is enabled, steps
// particle systems and trails, culls and sorts what each camera sees and hands the
// frame to the backend: the null renderer by default (headless runs and tests), the
// OpenGL renderer once a window is attached. Game code never needs to know which.
class RenderSystem final : public WorldSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // Polls the window before the input systems run; draws after everything else
    // of the frame.
    int Order() const override { return -1000; }
    void OnInput() override;
    void OnAnimate() override;
    void OnAfterLateUpdate() override;
    void OnRender() override;
    void OnShutdown() override;

    // Draws into `window` from now on (an OpenGL 3.3 renderer on its context).
    // False, with a logged error, when the renderer cannot start.
    bool AttachWindow(Window& window);
    void DetachWindow();
    Window* window() const { return _window; }
    void UseBackend(std::unique_ptr<IRenderBackend> backend);
    IRenderBackend& backend() { return *_backend; }
    bool hasWindow() const { return _backend->hasWindow(); }

    RenderSettings& settings() { return _settings; }
    // Switches a render feature by name: "Shadows", "AntiAliasing", "Fog", "ToneMapping"
    // (any case). An unknown name logs a warning and returns false.
    bool SetFeatureEnabled(std::string_view feature, bool enabled);
    // Resolution of the 3D image relative to the screen (0.1 .. 2); the interface is
    // always drawn at full resolution.
    float renderScale() const { return _renderScale; }
    void SetRenderScale(float scale);

    // Writes a PNG of the next presented frame (3D and interface). With the null
    // renderer it logs a warning and writes nothing. `done` (optional) gets the result.
    void CaptureScreenshot(std::filesystem::path path, std::function<void(bool)> done = {});
    // The last presented frame, top row first; false headless.
    bool ReadScreenPixels(std::vector<Color32>& pixels, int& width, int& height);

    void AddOverlay(IOverlayPainter& painter);
    void RemoveOverlay(IOverlayPainter& painter);
    // Called by the backend inside its frame.
    void PaintOverlays(OverlayContext& context);

    // The immediate-mode library's context and fonts (made on first use).
    ImGuiHost& imgui();

    const std::vector<Renderer*>& renderers() const { return _renderers; }
    const std::vector<Camera*>& cameras() const { return _cameras; }
    const std::vector<Light*>& lights() const { return _lights; }
    const std::vector<OutlineHighlight*>& outlines() const { return _outlines; }
    const RenderStats& stats() const { return _stats; }
    // The frame as the backend got it last (pointers valid until objects change). With a
    // backend that draws nothing, the views' draw order and the shadow map are worked out
    // here for the last frame, and every frame from then on.
    const FrameData& lastFrame();

    // Steps particle systems and trails by the frame's time (the render step does it
    // each frame; tests may call it by hand).
    void SimulateEffects();
    void SimulateParticles();
    // Builds the frame data (culling and sorting) without drawing.
    void BuildFrame(FrameData& frame);

    void Register(Renderer& renderer);
    void Unregister(Renderer& renderer);
    void Register(Camera& camera);
    void Unregister(Camera& camera);
    void Register(Light& light);
    void Unregister(Light& light);
    void Register(OutlineHighlight& outline);
    void Unregister(OutlineHighlight& outline);

private:
    void ProcessScreenshot();
    // What each camera sees (culling), then its draw order and the shadow map.
    void BuildViews(FrameData& frame);
    void MeasureRenderers();
    void FinishFrame(FrameData& frame);
    void BuildShadow(FrameData& frame);

    World& _world;
    std::unique_ptr<IRenderBackend> _backend;
    std::unique_ptr<ImGuiHost> _imgui;
    Window* _window = nullptr;
    Connection _closing;
    RenderSettings _settings;
    float _renderScale = 1.0f;
    std::vector<Renderer*> _renderers;
    std::vector<ParticleSystem*> _particles;
    std::vector<TrailRenderer*> _trails;
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<OutlineHighlight*> _outlines;
    std::vector<IOverlayPainter*> _overlays;
    uint64_t _cameraSequence = 0;
    FrameData _frame;
    bool _frameFinished = false; // _frame's views are sorted and its shadow built
    bool _frameRead = false;     // lastFrame() was read: every frame is finished
    RenderStats _stats;
    // What each shadow caster looked like last frame is kept on the renderer.
    std::vector<uint64_t> _staticCasterIds; // in the map now, in order
    std::vector<uint64_t> _stillIds;
    std::vector<Renderer*> _moving;
    std::vector<Camera*> _sortedCameras;
    std::vector<CameraView> _spareViews;
    // Each renderer's world box for the frame being built, by its place in _renderers.
    std::vector<Bounds> _frameBounds;
    // Each renderer's layer as a mask bit for the frame being built (0: destroyed).
    std::vector<uint32_t> _frameLayerBits;
    Matrix4x4 _staticViewProjection;
    int _staticSize = 0;
    uint64_t _shadowFrame = 0, _staticVersion = 0;
    struct ScreenshotRequest {
        std::filesystem::path path;
        std::function<void(bool)> done;
    };
    std::vector<ScreenshotRequest> _screenshots;
};

} // namespace engine
