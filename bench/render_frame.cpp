// One frame of 500 lit meshes and 50 interface widgets, drawn in a 1280 x 720 window
// (under xvfb-run with Mesa's llvmpipe on machines without a GPU) with every render
// feature on (features:15: shadows, anti-aliasing, fog, tone mapping), every one off
// (features:0) and each alone (1, 2, 4, 8), side by side in one run; and the same frame with
// the null renderer: culling, sorting, particles and interface layout only.
// moving:N turns N of the meshes a little every frame, so their shadows are drawn each
// frame while the still ones come from the kept map (moving:0 is a scene at rest).
// Goal: features:15 at most 1.6 times features:0 in the same run, at rest.
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;

namespace {

std::vector<Transform*> BuildScene(TestWorld& world) {
    GameObject& cameraObject = world.Create("Main Camera");
    cameraObject.SetTag(Camera::kMainCameraTag);
    cameraObject.AddComponent<Camera>().SetFarClipPlane(300);
    cameraObject.transform().SetPosition(Vector3(0, 18, -30));
    cameraObject.transform().LookAt(Vector3(0, 0, 12));
    GameObject& sun = world.Create("Sun");
    sun.AddComponent<Light>();
    sun.transform().SetEulerAngles(Vector3(50, -30, 0));

    GameObject& floor = CreatePrimitive(PrimitiveType::Plane, "Floor", nullptr,
                                        Material::Create(ShaderKind::Lit, Color::gray));
    floor.transform().SetLocalScale(Vector3(8, 1, 8));
    std::vector<MaterialPtr> materials;
    for (int i = 0; i < 8; ++i)
        materials.push_back(
            Material::Create(ShaderKind::Lit, Color(0.3f + 0.09f * i, 0.8f - 0.07f * i, 0.5f, 1)));
    const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                    PrimitiveType::Cylinder};
    std::vector<Transform*> shapesMade;
    // 499 shapes on a grid plus the floor: 500 lit meshes.
    for (int i = 0; i < 499; ++i) {
        int x = i % 25, z = i / 25;
        GameObject& object = CreatePrimitive(shapes[i % 4], "Mesh " + std::to_string(i), nullptr,
                                             materials[static_cast<size_t>(i % 8)]);
        object.transform().SetPosition(Vector3((x - 12) * 1.6f, 0.6f, z * 1.6f));
        object.transform().SetEulerAngles(Vector3(0, i * 17.0f, 0));
        shapesMade.push_back(&object.transform());
    }

    GameObject& canvasObject = CreateUIObject("HUD");
    auto& scaler = canvasObject.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    canvasObject.AddComponent<Canvas>();
    auto sprite = Sprite::Create(Texture::Create(64, 64, Color32(255, 200, 120, 255)));
    for (int i = 0; i < 50; ++i) {
        GameObject& widget = CreateUIObject("Widget " + std::to_string(i), &canvasObject.transform());
        RectTransform& rect = GetRectTransform(widget);
        rect.SetAnchors(Vector2(0, 1), Vector2(0, 1));
        rect.SetPivot(Vector2(0, 1));
        rect.SetSizeDelta(Vector2(70, 40));
        rect.SetAnchoredPosition(Vector2(10 + (i % 10) * 78.0f, -10 - (i / 10) * 48.0f));
        switch (i % 4) {
        case 0:
            widget.AddComponent<Image>().SetSprite(sprite);
            break;
        case 1: {
            auto& fill = widget.AddComponent<Image>();
            fill.type = Image::Type::Filled;
            fill.SetFillAmount(0.1f + 0.017f * i);
            break;
        }
        case 2: {
            auto& text = widget.AddComponent<Text>();
            text.SetText("Ammo " + std::to_string(i));
            text.fontSize = 16;
            break;
        }
        default:
            widget.AddComponent<Image>().color = Color(0.2f, 0.3f, 0.8f, 0.8f);
            widget.AddComponent<Button>();
            break;
        }
    }
    return shapesMade;
}

void BM_RenderFrame_Window(benchmark::State& state) {
    TestWorld world;
    Window window;
    WindowSettings settings;
    settings.title = "render_frame";
    settings.vsync = false;
    if (!window.Open(settings)) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
        return;
    }
    RenderSystem& render = world.world().System<RenderSystem>();
    if (!render.AttachWindow(window)) {
        state.SkipWithError("the OpenGL renderer did not start");
        return;
    }
    // Bit 1 shadows, 2 anti-aliasing, 4 fog, 8 tone mapping.
    const char* names[] = {"Shadows", "AntiAliasing", "Fog", "ToneMapping"};
    for (int bit = 0; bit < 4; ++bit)
        render.SetFeatureEnabled(names[bit], (state.range(0) >> bit) & 1);
    std::vector<Transform*> shapes = BuildScene(world);
    // Spread over the grid, so the moving casters are everywhere in the shadow map.
    std::vector<Transform*> moving;
    const auto movingCount = static_cast<size_t>(state.range(1));
    for (size_t i = 0; i < movingCount && i < shapes.size(); ++i)
        moving.push_back(shapes[i * shapes.size() / movingCount]);
    auto turn = [&moving] {
        for (Transform* t : moving)
            t->Rotate(Vector3(0, 3, 0));
    };
    // Long enough for the still meshes to count as still.
    for (int i = 0; i < 20; ++i) {
        turn();
        world.Frames(1);
    }
    for (auto _ : state) {
        turn();
        world.Frames(1);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["draws"] = static_cast<double>(render.stats().drawItems);
    state.counters["shadowCasters"] = static_cast<double>(render.lastFrame().shadow.casters.size());
    state.counters["stillCasters"] = static_cast<double>(render.lastFrame().shadow.staticCount);
    state.SetLabel(window.glRendererName());
    render.DetachWindow();
}
BENCHMARK(BM_RenderFrame_Window)
    ->ArgNames({"features", "moving"})
    ->Args({0, 0})
    ->Args({15, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({0, 50})
    ->Args({15, 50})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

void BM_RenderFrame_NullRenderer(benchmark::State& state) {
    TestWorld world;
    BuildScene(world);
    world.Frames(5);
    for (auto _ : state)
        world.Frames(1);
    state.SetItemsProcessed(state.iterations());
    state.counters["draws"] = static_cast<double>(world.world().System<RenderSystem>().stats().drawItems);
}
BENCHMARK(BM_RenderFrame_NullRenderer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
