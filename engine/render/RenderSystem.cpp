/*
 * Collects the world's registered renderers, cameras, lights and outlines into one FrameData a
 * frame and hands it to the current backend. OnRender drives this: BuildViews culls the renderers
 * for each camera and lists draw items, FinishFrame sorts them and fits the shadow map, then the
 * backend renders, screenshots are read and the picture is presented. The measured boxes and layer
 * bits share the index order of _renderers, so measuring must come before culling and shadow
 * building. With a backend that draws nothing, sorting and shadow work wait until lastFrame() is
 * called.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/ImGuiHost.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveOne(std::vector<T*>& list, T* item) {
    // Erasing in place keeps the others in registration order, which decides ties when draw items
    // and overlays are sorted. An item that is not listed is ignored.
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// Planes of the view volume, pointing inward: a box is outside when it lies wholly
// behind one of them. Kept a component to a row, with two planes that pass everything
// after the six, so that a box is tested against all of them at once.
struct Frustum {
    static constexpr int kLanes = 8;
    alignas(32) float nx[kLanes], ny[kLanes], nz[kLanes], nw[kLanes];
    // The normals' components with their signs dropped: the box's reach toward each plane.
    alignas(32) float ax[kLanes], ay[kLanes], az[kLanes];

    // A point is in view when -w <= x, y, z <= w in clip space. Row 3 plus row 0 therefore gives
    // the plane x + w >= 0, row 3 minus row 0 gives w - x >= 0, and so on for y and z. The planes
    // are not normalised, since only the sign of a sum is tested.
    explicit Frustum(const Matrix4x4& viewProjection) {
        Vector4 r0 = viewProjection.GetRow(0), r1 = viewProjection.GetRow(1), r2 = viewProjection.GetRow(2),
                r3 = viewProjection.GetRow(3);
        auto add = [](const Vector4& a, const Vector4& b, float k) {
            return Vector4(a.x + b.x * k, a.y + b.y * k, a.z + b.z * k, a.w + b.w * k);
        };
        const std::array<Vector4, 6> planes = {add(r3, r0, 1),  add(r3, r0, -1), add(r3, r1, 1),
                                               add(r3, r1, -1), add(r3, r2, 1),  add(r3, r2, -1)};
        for (int i = 0; i < kLanes; ++i) {
            // For a filler plane of (0, 0, 0, 1) a finite box has distance 1 and reach 0, so it
            // passes.
            const Vector4 p = i < 6 ? planes[static_cast<size_t>(i)] : Vector4(0, 0, 0, 1);
            nx[i] = p.x;
            ny[i] = p.y;
            nz[i] = p.z;
            nw[i] = p.w;
            ax[i] = std::fabs(p.x);
            ay[i] = std::fabs(p.y);
            az[i] = std::fabs(p.z);
        }
    }
    // Adds to the centre's distance the furthest the box extends toward the inside of each plane;
    // a negative sum means the whole box is behind it. With plane (1, 0, 0, 5), centre x = -8 and
    // extent 2, distance is -3 and reach 2, so the box is out; with extent 4 the sum is 1 and it
    // stays. A box near a corner of the volume can pass without touching it, which costs a draw
    // but loses nothing visible.
    bool Intersects(const Bounds& box) const {
#if defined(__SSE2__)
        // The same sums as below, four planes a time.
        const __m128 ex = _mm_set1_ps(box.extents.x), ey = _mm_set1_ps(box.extents.y),
                     ez = _mm_set1_ps(box.extents.z);
        const __m128 cx = _mm_set1_ps(box.center.x), cy = _mm_set1_ps(box.center.y),
                     cz = _mm_set1_ps(box.center.z);
        int outside = 0;
        for (int i = 0; i < kLanes; i += 4) {
            __m128 reach = _mm_add_ps(
                _mm_add_ps(_mm_mul_ps(ex, _mm_load_ps(ax + i)), _mm_mul_ps(ey, _mm_load_ps(ay + i))),
                _mm_mul_ps(ez, _mm_load_ps(az + i)));
            __m128 distance = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(nx + i), cx),
                                                               _mm_mul_ps(_mm_load_ps(ny + i), cy)),
                                                    _mm_mul_ps(_mm_load_ps(nz + i), cz)),
                                         _mm_load_ps(nw + i));
            outside |= _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(distance, reach), _mm_setzero_ps()));
        }
        return outside == 0;
#else
        const float ex = box.extents.x, ey = box.extents.y, ez = box.extents.z;
        const float cx = box.center.x, cy = box.center.y, cz = box.center.z;
        for (int i = 0; i < kLanes; ++i) {
            float reach = ex * ax[i] + ey * ay[i] + ez * az[i];
            float distance = nx[i] * cx + ny[i] * cy + nz[i] * cz + nw[i];
            if (distance + reach < 0) return false;
        }
        return true;
#endif
    }
};

// The casts are unchecked, so `kind` has to be the renderer's own; MeasureRenderers passes the one
// stored at registration.
bool HasSomethingToDraw(Renderer& renderer, RendererKind kind) {
    switch (kind) {
    case RendererKind::Line:
        return static_cast<LineRenderer&>(renderer).positionCount() >= 2;
    case RendererKind::Particles:
        return static_cast<ParticleSystem&>(renderer).particleCount() > 0;
    case RendererKind::Decal:
        return static_cast<Decal&>(renderer).showsOnTarget();
    default:
        return true;
    }
}

} // namespace

namespace {
// Render stamps grow across all worlds, so a renderer's stamp names one frame of one world.
uint64_t gRenderStamp = 0;
} // namespace

// A renderer remembers only the latest stamp it was drawn with, so a kept copy of older stats
// answers false once the renderer appears in a later frame. OnRender increments before it assigns,
// so stamp 0 stands for no frame.
bool RenderStats::Drew(const Renderer* renderer) const {
    return renderer && stamp != 0 && renderer->_drawnStamp == stamp && !renderer->IsDestroyed();
}

RenderSystem::RenderSystem(World& world) : _world(world), _backend(std::make_unique<NullRenderer>()) {}

RenderSystem::~RenderSystem() {
    // The OpenGL renderer frees its objects while the window's context is still there.
    _backend.reset();
}

void RenderSystem::OnShutdown() {
    DetachWindow();
}

bool RenderSystem::AttachWindow(Window& window) {
    auto backend = GLRenderer::Create(window, imgui());
    // The old backend stays in use when the OpenGL one cannot be made.
    if (!backend) return false;
    _backend = std::move(backend);
    _window = &window;
    _closing = window.closing.Add([this, &window] {
        // A closing window that is no longer the attached one must not take down the backend in
        // use.
        if (_window == &window) DetachWindow();
    });
    return true;
}

// Assigning the null backend destroys the OpenGL one, so this has to run while the window still
// exists. A second call returns at once, which lets OnShutdown follow a window that has already
// closed.
void RenderSystem::DetachWindow() {
    if (!_window) return;
    _window->closing.Remove(_closing);
    _backend = std::make_unique<NullRenderer>();
    _window = nullptr;
}

void RenderSystem::UseBackend(std::unique_ptr<IRenderBackend> backend) {
    // A null argument becomes the null renderer, so the rest of the class can call _backend
    // without a check.
    _backend = backend ? std::move(backend) : std::make_unique<NullRenderer>();
}

void RenderSystem::SetRenderScale(float scale) {
    // NaN and infinity leave the previous scale in place; finite values are clamped, so 5 becomes
    // 2 and 0 becomes 0.1.
    if (!std::isfinite(scale)) return;
    _renderScale = Mathf::Clamp(scale, 0.1f, 2.0f);
}

ImGuiHost& RenderSystem::imgui() {
    if (!_imgui) _imgui = std::make_unique<ImGuiHost>();
    return *_imgui;
}

void RenderSystem::CaptureScreenshot(std::filesystem::path path, std::function<void(bool)> done) {
    // Only queues the request. The file is written and `done` called in the next OnRender, once
    // there is a drawn picture to read.
    _screenshots.push_back(ScreenshotRequest{std::move(path), std::move(done)});
}

bool RenderSystem::ReadScreenPixels(std::vector<Color32>& pixels, int& width, int& height) {
    return _backend->ReadScreenPixels(pixels, width, height);
}

void RenderSystem::AddOverlay(IOverlayPainter& painter) {
    AddOnce(_overlays, &painter);
}
void RenderSystem::RemoveOverlay(IOverlayPainter& painter) {
    RemoveOne(_overlays, &painter);
}

void RenderSystem::PaintOverlays(OverlayContext& context) {
    // A painter may add or remove overlays while it paints, so the loop runs over a copy and
    // checks that each pointer is still listed before using it. One added meanwhile waits for the
    // next call. Equal orders keep registration order.
    std::vector<IOverlayPainter*> painters = _overlays;
    std::stable_sort(painters.begin(), painters.end(), [](IOverlayPainter* a, IOverlayPainter* b) {
        return a->overlayOrder() < b->overlayOrder();
    });
    for (IOverlayPainter* painter : painters) {
        if (std::find(_overlays.begin(), _overlays.end(), painter) != _overlays.end())
            painter->PaintOverlay(context);
    }
}

void RenderSystem::OnInput() {
    if (_window) _window->PollEvents();
}

// Particles advance where the frame's loop puts their update step: before LateUpdate
// by default, after it when the loop was changed so.
void RenderSystem::OnAnimate() {
    // When neither phase lists the step, particles stand still; that is how a changed loop can
    // stop them.
    if (PlayerLoop::Contains(_world.playerLoop().preLateUpdate, PlayerLoop::kParticleBeginUpdate))
        SimulateParticles();
}

void RenderSystem::OnAfterLateUpdate() {
    if (PlayerLoop::Contains(_world.playerLoop().postLateUpdate, PlayerLoop::kParticleBeginUpdate))
        SimulateParticles();
}

void RenderSystem::SimulateParticles() {
    // The copy keeps the loop valid if a simulation registers or unregisters systems. The list is
    // searched before IsDestroyed is called, because an unregistered system may no longer exist.
    std::vector<ParticleSystem*> particles = _particles;
    for (ParticleSystem* system : particles) {
        if (std::find(_particles.begin(), _particles.end(), system) == _particles.end()) continue;
        if (system->IsDestroyed()) continue;
        system->Simulate(system->main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

// Runs at the start of OnRender, before the renderers are measured, so that trails are culled by
// this frame's shape. It guards against changes to the list as SimulateParticles does.
void RenderSystem::SimulateEffects() {
    std::vector<TrailRenderer*> trails = _trails;
    for (TrailRenderer* trail : trails) {
        if (std::find(_trails.begin(), _trails.end(), trail) == _trails.end()) continue;
        if (trail->IsDestroyed()) continue;
        trail->Simulate(Time::deltaTime());
    }
}

void RenderSystem::BuildFrame(FrameData& frame) {
    BuildViews(frame);
    FinishFrame(frame);
}

// Every view and the shadow look at the same boxes, and ask the same of each renderer
// (alive, on which layer, with anything to draw): each is worked out once a frame. One
// with nothing to draw (a line of one point, particles all gone, a decal off its target)
// is left out like a destroyed one, and its box is not measured.
void RenderSystem::MeasureRenderers() {
    _frameBounds.resize(_renderers.size());
    _frameLayerBits.resize(_renderers.size());
    for (size_t i = 0; i < _renderers.size(); ++i) {
        Renderer* renderer = _renderers[i];
        if (renderer->IsDestroyed() || !HasSomethingToDraw(*renderer, renderer->_kind)) {
            // The box keeps an old value here. Readers must test the layer bits first, as
            // BuildViews and BuildShadow do.
            _frameLayerBits[i] = 0;
            continue;
        }
        _frameBounds[i] = renderer->bounds();
        // Layer 5 gives 1 << 5 = 32, to be compared with a camera's culling mask. Masking with 31
        // keeps the shift within the 32 bits.
        _frameLayerBits[i] = 1u << (renderer->gameObject().layer() & 31);
    }
}

const FrameData& RenderSystem::lastFrame() {
    // From the first call on, OnRender finishes each frame itself, so the put-off work below is
    // done here only for a frame rendered before that.
    _frameRead = true;
    if (!_frameFinished) {
        // Renderers may have come or gone since the frame: the shadow map reads them now.
        MeasureRenderers();
        FinishFrame(_frame);
        _frameFinished = true;
    }
    return _frame;
}

void RenderSystem::BuildViews(FrameData& frame) {
    // Last frame's views give their lists' memory to this frame's.
    for (CameraView& old : frame.views) {
        // Clearing keeps the lists' capacity for reuse, while the target is released so that a
        // spare view does not keep a render texture alive.
        old.opaque.clear();
        old.transparent.clear();
        old.target.reset();
        _spareViews.push_back(std::move(old));
    }
    frame.views.clear();
    frame.outlines.clear();
    frame.renderScale = _renderScale;
    frame.screenWidth = Screen::width();
    frame.screenHeight = Screen::height();

    LightingState& lighting = frame.lighting;
    // Starts from defaults each frame, so a light that has gone leaves no trace.
    lighting = LightingState{};
    lighting.ambient = _settings.ambientLight;
    lighting.groundAmbient = _settings.groundAmbient;
    frame.features = _settings.features;
    frame.exposure = _settings.exposure;
    frame.sky.zenith = _settings.skyZenithColor;
    frame.sky.horizon = _settings.skyColor;
    frame.sky.ground = _settings.skyGroundColor;
    frame.sky.fogDensity = _settings.fogDensity;
    frame.sky.fogStart = _settings.fogStart;
    // One directional light is used, the brightest. Starting at -1 lets a light of intensity 0
    // count, and of equally bright ones the first registered wins.
    float brightest = -1;
    for (Light* light : _lights) {
        if (light->IsDestroyed() || light->type != LightType::Directional) continue;
        if (light->intensity <= brightest) continue;
        brightest = light->intensity;
        lighting.hasLight = true;
        lighting.direction = light->transform().forward();
        lighting.color = light->color;
        lighting.intensity = light->intensity;
    }

    std::vector<Camera*>& cameras = _sortedCameras;
    cameras.clear();
    for (Camera* camera : _cameras) {
        if (!camera->IsDestroyed()) cameras.push_back(camera);
    }
    MeasureRenderers();
    // Render textures are drawn first so that screen cameras can show them in the same frame.
    // Lower depth comes next, then the older camera. BuildShadow relies on this order when it
    // takes the first view without a target.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) {
        bool ta = a->targetTexture() != nullptr, tb = b->targetTexture() != nullptr;
        if (ta != tb) return ta;
        if (a->depth() != b->depth()) return a->depth() < b->depth();
        return a->sequence() < b->sequence();
    });

    for (Camera* camera : cameras) {
        CameraView view;
        if (!_spareViews.empty()) {
            view = std::move(_spareViews.back());
            _spareViews.pop_back();
        }
        view.camera = camera;
        view.view = camera->worldToCameraMatrix();
        view.projection = camera->projectionMatrix();
        view.position = camera->transform().position();
        view.forward = camera->transform().forward();
        view.pixelRect = camera->pixelRect();
        view.target = camera->targetTexture();
        view.clearFlags = camera->clearFlags();
        view.background =
            camera->clearFlags() == CameraClearFlags::Skybox ? _settings.skyColor : camera->backgroundColor();
        // A view smaller than a pixel is dropped before any culling and does not count in the
        // stats.
        if (view.pixelRect.width < 1 || view.pixelRect.height < 1) continue;
        // The product takes world space to clip space, so the planes come out in world space,
        // where the boxes are.
        Frustum frustum(view.projection * view.view);
        // Unsigned, so that a mask of -1 means all 32 layers.
        const auto mask = static_cast<uint32_t>(camera->cullingMask());
        Material* fallback = Material::Default().get();
        uint32_t sequence = 0;
        for (size_t i = 0; i < _renderers.size(); ++i) {
            // Destroyed renderers and those with nothing to draw have no layer bits.
            if (!(mask & _frameLayerBits[i])) continue;
            const Bounds& box = _frameBounds[i];
            if (!frustum.Intersects(box)) continue;
            Renderer* renderer = _renderers[i];
            // Measured to the centre of the box, so a large object is sorted by its middle and not
            // by its nearest surface.
            const float distance = Vector3::Distance(view.position, box.center);
            const std::vector<MaterialPtr>& materials = renderer->sharedMaterials();
            const bool decal = renderer->_kind == RendererKind::Decal;
            // At least one slot, so a renderer without materials is drawn with the default one. An
            // empty slot falls back too: a list of {A, null} gives slot 0 with A and slot 1 with
            // the default.
            const size_t slots = std::max<size_t>(1, materials.size());
            for (size_t slot = 0; slot < slots; ++slot) {
                Material* material =
                    slot < materials.size() && materials[slot] ? materials[slot].get() : fallback;
                // The counter runs on through renderers and slots within a view, so equal items
                // keep registration order and then slot order.
                DrawItem item{renderer, static_cast<int>(slot),  material,
                              distance, material->renderQueue(), sequence++};
                // A decal goes with the see-through items whatever its material says, which lets
                // FinishFrame place it ahead of the others there.
                bool transparent = material->isTransparent() || decal;
                (transparent ? view.transparent : view.opaque).push_back(item);
            }
        }
        frame.views.push_back(std::move(view));
    }
    for (OutlineHighlight* outline : _outlines) {
        if (!outline->IsDestroyed()) frame.outlines.push_back(outline);
    }
}

void RenderSystem::FinishFrame(FrameData& frame) {
    for (CameraView& view : frame.views) {
        // Ties keep the order the renderers were found in (the items' sequence breaks them):
        // the order of a stable sort without its buffer.
        std::sort(view.opaque.begin(), view.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            // Near things first: they fill the depth buffer, and what they hide can then be
            // rejected before it is shaded.
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.distance < b.distance) return true;
            if (b.distance < a.distance) return false;
            return a.sequence < b.sequence;
        });
        std::sort(view.transparent.begin(), view.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            // sortingOrder outranks distance. Within one queue, an item of order 0 at 2 m is drawn
            // before one of order 1 at 50 m, though it is nearer.
            if (a.renderer->sortingOrder() != b.renderer->sortingOrder())
                return a.renderer->sortingOrder() < b.renderer->sortingOrder();
            // Decals lie on surfaces: draw them before the free-floating see-through things.
            bool da = a.renderer->kind() == RendererKind::Decal,
                 db = b.renderer->kind() == RendererKind::Decal;
            if (da != db) return da;
            if (a.distance > b.distance) return true;
            if (b.distance > a.distance) return false;
            return a.sequence < b.sequence;
        });
    }
    BuildShadow(frame);
}

// Fits a box along the light's rays around the near part of the main camera's view, then splits
// the casters in it into still and moving ones. The layer bits and boxes must match _renderers as
// it is now, so MeasureRenderers has to have run since the list last changed.
void RenderSystem::BuildShadow(FrameData& frame) {
    ShadowState& shadow = frame.shadow;
    // Off until the box is fitted, so that each early return leaves the frame without shadows.
    shadow.enabled = false;
    shadow.casters.clear();
    shadow.size = std::clamp(_settings.shadowMapSize, 256, 8192);
    if (!frame.features.shadows || !frame.lighting.hasLight) return;
    const CameraView* main = nullptr;
    for (const CameraView& view : frame.views) {
        if (!view.target) {
            main = &view;
            break;
        }
    }
    // The fit below is built from a field of view, which an orthographic camera does not use.
    if (!main || main->camera->orthographic()) return;

    // A sphere around the near part of the camera's view: its size does not change as
    // the camera turns, so the shadows' edges do not crawl.
    const Camera& camera = *main->camera;
    const float nearD = camera.nearClipPlane();
    // Shadows reach to the shadow distance or the camera's far plane, whichever is nearer. Staying
    // at least 1 beyond the near plane keeps the division by farD - nearD from reaching zero.
    const float farD = std::max(nearD + 1, std::min(camera.farClipPlane(), _settings.shadowDistance));
    const float tanY = std::tan(camera.fieldOfView() * 0.5f * Mathf::Deg2Rad);
    const float tanX = tanY * camera.aspect();
    // The length of a corner ray per unit of depth: a corner at depth d is d * diagonal from the
    // camera.
    const float diagonal = std::sqrt(1 + tanX * tanX + tanY * tanY);
    // The centre on the view axis that is equally far from the near and far corners.
    float centreD =
        (farD * farD * diagonal * diagonal - nearD * nearD * diagonal * diagonal) / (2 * (farD - nearD));
    centreD = std::clamp(centreD, nearD, farD);
    const Vector3 farCorner(tanX * farD, tanY * farD, farD);
    // Rounding up to a whole metre keeps the box the same size through small changes of the view's
    // shape.
    const float sphere = std::ceil(Vector3::Distance(Vector3(0, 0, centreD), farCorner));
    Vector3 centre = main->position + main->forward.Normalized() * centreD;

    // The box is a sixteenth wider than the sphere and its centre snaps in steps of that
    // sixteenth (whole texels), in the light's plane and along its rays: it holds still
    // while the camera moves a metre or two, so the map of still casters can be kept, and
    // its edges never crawl.
    const int stepTexels = std::max(1, shadow.size / 32);
    const float radius = sphere * 16 / 15;
    const float texel = 2 * radius / static_cast<float>(shadow.size);
    const float step = texel * static_cast<float>(stepTexels);
    const Vector3 toward = frame.lighting.direction.Normalized();
    // A light that shines almost straight up or down is nearly parallel to the usual up vector,
    // which would leave the rotation undefined.
    const Vector3 up = std::fabs(toward.y) > 0.99f ? Vector3::forward : Vector3::up;
    // Looks from the world's origin, so the snapping grid stays fixed in the world and does not
    // move with the camera.
    Matrix4x4 lightRotation = Matrix4x4::LookAt(Vector3::zero, toward, up);
    Matrix4x4 toLight = lightRotation.inverse();
    Vector3 local = toLight.MultiplyPoint3x4(centre);
    local.x = std::floor(local.x / step) * step;
    local.y = std::floor(local.y / step) * step;
    local.z = std::floor(local.z / step) * step;
    centre = lightRotation.MultiplyPoint3x4(local);

    // Casters up to 100 m toward the sun still throw shadows in.
    const float behind = 100;
    // With radius 64 the eye stands 164 m before the centre and the far plane lies at 228 m, 64 m
    // past it. The depth range thus covers the box and the 100 m on the sun's side.
    Matrix4x4 view = Matrix4x4::LookAt(centre - toward * (radius + behind), centre, up).inverse();
    Matrix4x4 projection = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.05f, 2 * radius + behind);
    shadow.viewProjection = projection * view;
    shadow.worldTexel = texel;
    shadow.enabled = true;

    // A caster that has not moved (nor changed its mesh) for this many frames goes into the
    // kept map; bodies that only pause for a moment stay with the ones drawn every frame.
    constexpr int kStillFrames = 8;
    // Counts shadow maps built, not frames rendered, so a spell without shadows does not interrupt
    // a caster's run of still frames.
    ++_shadowFrame;
    std::vector<Renderer*>& moving = _moving;
    std::vector<uint64_t>& stillIds = _stillIds;
    moving.clear();
    stillIds.clear();
    Frustum volume(shadow.viewProjection);
    const auto mask = static_cast<uint32_t>(camera.cullingMask());
    for (size_t i = 0; i < _renderers.size(); ++i) {
        // The main camera's mask applies to casters too: what its layers hide throws no shadow in
        // any view.
        if (!(mask & _frameLayerBits[i])) continue;
        Renderer* renderer = _renderers[i];
        if (renderer->shadowCastingMode() == ShadowCastingMode::Off) continue;
        if (renderer->kind() != RendererKind::Mesh && renderer->kind() != RendererKind::SkinnedMesh) continue;
        const auto& materials = renderer->sharedMaterials();
        // The first material alone decides whether the renderer casts.
        Material* material =
            !materials.empty() && materials[0] ? materials[0].get() : Material::Default().get();
        if (material->isTransparent() || material->shader() == ShaderKind::Unlit) continue;
        if (!volume.Intersects(_frameBounds[i])) continue;
        // Skinned meshes stay among the moving ones, because their shape can change while their
        // transform does not.
        bool still = false;
        if (renderer->kind() == RendererKind::Mesh) {
            const bool doubleSided = std::any_of(materials.begin(), materials.end(),
                                                 [](const MaterialPtr& m) { return m && m->doubleSided(); });
            const auto& mesh = static_cast<MeshRenderer*>(renderer)->mesh();
            // The transform's version tells whether the matrix kept last time still holds.
            const Transform& t = renderer->transform();
            // An unchanged version spares the matrix comparison. A changed one does not prove
            // movement, so the matrices are then compared, and a transform set to its old value
            // still counts as still.
            const bool kept =
                renderer->_shadowSeen != 0 && renderer->_shadowTransformVersion == t.changeVersion();
            const bool sameModel = kept || renderer->_shadowModel == t.localToWorldMatrix();
            const uint64_t meshId = mesh ? mesh->uid() : 0, meshVersion = mesh ? mesh->version() : 0;
            // The caster must also have been in the map built just before; a gap starts the count
            // again. The first sighting gives 0 and each unchanged one adds 1, so the ninth in a
            // row reaches 8 and joins the still casters.
            const bool same = renderer->_shadowSeen != 0 && renderer->_shadowSeen + 1 == _shadowFrame &&
                              sameModel && renderer->_shadowMesh == meshId &&
                              renderer->_shadowMeshVersion == meshVersion &&
                              renderer->_shadowDoubleSided == doubleSided;
            renderer->_shadowStillFrames = same ? renderer->_shadowStillFrames + 1 : 0;
            // The comparison above needs the old values, so they are replaced only after it.
            if (!kept) renderer->_shadowModel = t.localToWorldMatrix();
            renderer->_shadowTransformVersion = t.changeVersion();
            renderer->_shadowMesh = meshId;
            renderer->_shadowMeshVersion = meshVersion;
            renderer->_shadowDoubleSided = doubleSided;
            renderer->_shadowSeen = _shadowFrame;
            still = renderer->_shadowStillFrames >= kStillFrames;
        }
        if (still) {
            shadow.casters.push_back(renderer);
            stillIds.push_back(renderer->GetInstanceID());
        } else {
            moving.push_back(renderer);
        }
    }
    shadow.staticCount = shadow.casters.size();
    shadow.casters.insert(shadow.casters.end(), moving.begin(), moving.end());
    // A still caster that moves drops out of the list, so comparing ids notices movement as well
    // as arrivals and departures. Ids are compared, not pointers, because a new renderer can be
    // given the address of a deleted one.
    if (stillIds != _staticCasterIds || !(shadow.viewProjection == _staticViewProjection) ||
        shadow.size != _staticSize) {
        // Swapping avoids a copy; the old ids land in _stillIds, which is cleared at the next
        // build.
        _staticCasterIds.swap(stillIds);
        _staticViewProjection = shadow.viewProjection;
        _staticSize = shadow.size;
        ++_staticVersion;
    }
    shadow.staticVersion = _staticVersion;
}

bool RenderSystem::SetFeatureEnabled(std::string_view feature, bool enabled) {
    auto is = [&](std::string_view name) {
        // The lengths are compared first, so the character loop cannot run past the end of the
        // name. Case is ignored: \"fog\" and \"FOG\" both match.
        return feature.size() == name.size() &&
               std::equal(feature.begin(), feature.end(), name.begin(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    };
    RenderFeatures& features = _settings.features;
    if (is("Shadows"))
        features.shadows = enabled;
    else if (is("AntiAliasing"))
        features.antiAliasing = enabled;
    else if (is("Fog"))
        features.fog = enabled;
    else if (is("ToneMapping"))
        features.toneMapping = enabled;
    else {
        Log::Warning(fmt::format("There is no render feature called '{}'", feature));
        return false;
    }
    return true;
}

void RenderSystem::OnRender() {
    SimulateEffects();
    BuildViews(_frame);
    // Sorting and shadows are skipped when the backend ignores them and nobody has called
    // lastFrame(); the flag then tells lastFrame() that they are still owed.
    _frameFinished = _frameRead || _backend->drawsFrame();
    if (_frameFinished) FinishFrame(_frame);
    _stats.frames++;
    _stats.views = static_cast<int>(_frame.views.size());
    _stats.drawItems = 0;
    // Has to be new before the loop below, which uses it to tell renderers already listed this
    // frame.
    _stats.stamp = ++gRenderStamp;
    // Mostly the same renderers in the same order as last frame: a handle that already
    // names its renderer is kept rather than dropped and taken again.
    std::vector<Ref<Renderer>>& drawn = _stats.drawn;
    size_t count = 0;
    for (const CameraView& view : _frame.views) {
        _stats.drawItems += static_cast<int>(view.opaque.size() + view.transparent.size());
        for (const auto* list : {&view.opaque, &view.transparent}) {
            for (const DrawItem& item : *list) {
                // A renderer with three material slots seen by two cameras has six draw items but
                // is listed once.
                if (item.renderer->_drawnStamp == _stats.stamp) continue;
                item.renderer->_drawnStamp = _stats.stamp;
                if (count == drawn.size())
                    drawn.emplace_back(item.renderer);
                else if (drawn[count].get() != item.renderer)
                    drawn[count].Reset(item.renderer);
                ++count;
            }
        }
    }
    // Drops the handles left from a longer frame: with 10 last time and 7 now, the last three go.
    drawn.resize(count);
    _backend->Render(_frame, *this);
    // Read between Render and Present, because swapping buffers leaves the contents of the back
    // buffer undefined.
    ProcessScreenshot();
    _backend->Present();
}

void RenderSystem::ProcessScreenshot() {
    if (_screenshots.empty()) return;
    std::vector<ScreenshotRequest> requests;
    // `done` may ask for another screenshot. Taking the list first lets that request wait for the
    // next frame without disturbing this loop.
    requests.swap(_screenshots);
    std::vector<Color32> pixels;
    int width = 0, height = 0;
    // One read serves all the waiting requests.
    bool have = _backend->ReadScreenPixels(pixels, width, height);
    if (!have) Log::Warning("A screenshot needs a window; nothing was written");
    for (ScreenshotRequest& request : requests) {
        bool ok = have && WritePng(request.path, width, height, pixels);
        if (ok) Log::Info(fmt::format("Screenshot written to {}", request.path.string()));
        // Called on failure too, with false, so that a caller waiting for the result is not left
        // hanging.
        if (request.done) request.done(ok);
    }
}

void RenderSystem::Register(Renderer& renderer) {
    // The flag spares a search through the list and makes a repeated call do nothing.
    if (renderer._registered) return;
    renderer._registered = true;
    // Stored so that the loops over all renderers can test the kind without asking the object each
    // frame.
    renderer._kind = renderer.kind();
    _renderers.push_back(&renderer);
    if (renderer.kind() == RendererKind::Particles)
        _particles.push_back(static_cast<ParticleSystem*>(&renderer));
    if (renderer.kind() == RendererKind::Trail) _trails.push_back(static_cast<TrailRenderer*>(&renderer));
}

// Has to undo each list that Register filled: a system left in _particles or _trails would still
// be simulated after it has gone.
void RenderSystem::Unregister(Renderer& renderer) {
    if (!renderer._registered) return;
    renderer._registered = false;
    RemoveOne(_renderers, &renderer);
    if (renderer.kind() == RendererKind::Particles)
        RemoveOne(_particles, static_cast<ParticleSystem*>(&renderer));
    if (renderer.kind() == RendererKind::Trail) RemoveOne(_trails, static_cast<TrailRenderer*>(&renderer));
}

void RenderSystem::Register(Camera& camera) {
    if (std::find(_cameras.begin(), _cameras.end(), &camera) != _cameras.end()) return;
    // Given once and kept, so a camera that is unregistered and registered again keeps its place
    // among cameras of equal depth. Zero means none was given yet.
    if (camera._sequence == 0) camera._sequence = ++_cameraSequence;
    _cameras.push_back(&camera);
}
void RenderSystem::Unregister(Camera& camera) {
    RemoveOne(_cameras, &camera);
}
// Registering twice lists the light once, so one Unregister removes it; outlines work the same
// way.
void RenderSystem::Register(Light& light) {
    AddOnce(_lights, &light);
}
void RenderSystem::Unregister(Light& light) {
    RemoveOne(_lights, &light);
}
void RenderSystem::Register(OutlineHighlight& outline) {
    AddOnce(_outlines, &outline);
}
void RenderSystem::Unregister(OutlineHighlight& outline) {
    RemoveOne(_outlines, &outline);
}

} // namespace engine
