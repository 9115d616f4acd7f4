/*
 * Checks what the renderer decides to draw when no window is attached. Tests place components in a
 * test world, run frames and then read the render system's stats and last frame: views with their
 * draw lists, outlines and the shadow state. Lines are also checked through the geometry they
 * build, trails through their kept points, and Screen through the pixel sizes cameras derive from
 * it. The frame data is refilled in place, so a reference to it shows newer frames as they run,
 * and the shadow tests rely on that.
 */
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace engine {
namespace {

// A camera at the origin looking along +Z, and a way to make boxes in front of it.
class NullRendering : public ::testing::Test {
protected:
    NullRendering() {
        GameObject& object = world.Create("Camera");
        // The tag marks this as the main camera, the one the shadow map is fitted to.
        object.SetTag(Camera::kMainCameraTag);
        camera = &object.AddComponent<Camera>();
    }
    // The returned renderer belongs to its game object, so the reference is good only until that
    // object is destroyed.
    MeshRenderer& Box(const Vector3& position, const char* name = "Box") {
        GameObject& box = CreatePrimitive(PrimitiveType::Cube, name);
        box.transform().SetPosition(position);
        return *box.GetComponent<MeshRenderer>();
    }
    RenderSystem& render() { return world.world().System<RenderSystem>(); }

    testing::TestWorld world;
    Camera* camera = nullptr;
};

TEST_F(NullRendering, DrawsWhatTheCameraSeesAndNothingElse) {
    MeshRenderer& ahead = Box(Vector3(0, 0, 5), "Ahead");
    MeshRenderer& behind = Box(Vector3(0, 0, -5), "Behind");
    MeshRenderer& disabled = Box(Vector3(1, 0, 5), "Disabled");
    MeshRenderer& hidden = Box(Vector3(-1, 0, 5), "Hidden");
    MeshRenderer& otherLayer = Box(Vector3(0, 1, 5), "OtherLayer");
    disabled.SetEnabled(false);
    hidden.gameObject().SetActive(false);
    otherLayer.gameObject().SetLayer(5);
    // The mask has one bit for each layer. Clearing bit 5 hides layer 5 and leaves every other
    // layer visible.
    camera->SetCullingMask(~(1 << 5));
    world.Frames(1);

    const RenderStats& stats = render().stats();
    // Culling and its stats work without a window, which is what lets these tests run on a machine
    // with no display.
    EXPECT_FALSE(render().hasWindow());
    EXPECT_TRUE(stats.Drew(&ahead));
    EXPECT_FALSE(stats.Drew(&behind));
    EXPECT_FALSE(stats.Drew(&disabled));
    EXPECT_FALSE(stats.Drew(&hidden));
    EXPECT_FALSE(stats.Drew(&otherLayer));
    // The components keep their state whatever is drawn.
    EXPECT_FALSE(disabled.enabled());
    EXPECT_FALSE(disabled.isRegistered());

    // Enabling registers the renderer again, so the next frame picks it up.
    disabled.SetEnabled(true);
    world.Frames(1);
    EXPECT_TRUE(render().stats().Drew(&disabled));
}

TEST_F(NullRendering, TransparentItemsDrawBackToFrontAfterOpaqueOnes) {
    // The near pane is created first, so creation order would give the wrong result. Blending
    // needs the far pane at z = 9 drawn before the near one at z = 3, and the opaque wall between
    // them goes into its own list.
    MeshRenderer& nearGlass = Box(Vector3(0, 0, 3), "NearGlass");
    MeshRenderer& farGlass = Box(Vector3(0, 0, 9), "FarGlass");
    Box(Vector3(0, 0, 6), "Wall");
    nearGlass.SetSharedMaterial(Material::Create(ShaderKind::Transparent));
    farGlass.SetSharedMaterial(Material::Create(ShaderKind::Transparent));
    world.Frames(1);
    const FrameData& frame = render().lastFrame();
    ASSERT_EQ(frame.views.size(), 1u);
    ASSERT_EQ(frame.views[0].opaque.size(), 1u);
    ASSERT_EQ(frame.views[0].transparent.size(), 2u);
    EXPECT_EQ(frame.views[0].transparent[0].renderer, &farGlass);
    EXPECT_EQ(frame.views[0].transparent[1].renderer, &nearGlass);
}

TEST_F(NullRendering, RenderScaleIsClampedAndScreenshotsNeedAWindow) {
    render().SetRenderScale(0.5f);
    EXPECT_FLOAT_EQ(render().renderScale(), 0.5f);
    // The scale is held within 0.1 to 2: asking for 5 gives 2, and asking for 0 gives 0.1 rather
    // than an image without pixels.
    render().SetRenderScale(5);
    EXPECT_FLOAT_EQ(render().renderScale(), 2.0f);
    render().SetRenderScale(0);
    EXPECT_FLOAT_EQ(render().renderScale(), 0.1f);

    // An optional tells a callback that never ran (empty) from one that reported failure (false).
    std::optional<bool> result;
    render().CaptureScreenshot("/tmp/never-written.png", [&](bool ok) { result = ok; });
    world.Frames(1);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "screenshot"));
}

TEST_F(NullRendering, OutlineTargetsAreAddedOnceRemovedAndCleared) {
    auto& outline = world.Create("Highlight").AddComponent<OutlineHighlight>();
    MeshRenderer& a = Box(Vector3(0, 0, 4), "A");
    MeshRenderer& b = Box(Vector3(1, 0, 4), "B");
    MeshRenderer& c = Box(Vector3(2, 0, 4), "C");
    outline.Clear(); // nothing to clear
    EXPECT_EQ(outline.targetCount(), 0);

    outline.Add(a);
    // The target a is already in the list, so it is skipped and keeps its first place; b and c
    // follow in the order given.
    outline.Add(std::vector<Renderer*>{&b, &a, &c});
    EXPECT_EQ(outline.targets(), (std::vector<Renderer*>{&a, &b, &c}));
    // Remove reports whether the renderer was a target, so the second call for b returns false.
    EXPECT_TRUE(outline.Remove(b));
    EXPECT_FALSE(outline.Remove(b));
    EXPECT_FALSE(outline.Contains(b));

    // A destroyed target leaves the list at once, without a frame having to run first.
    Object::Destroy(&c.gameObject());
    EXPECT_EQ(outline.targets(), std::vector<Renderer*>{&a});
    world.Frames(1);
    EXPECT_EQ(render().lastFrame().outlines.size(), 1u);

    outline.Clear();
    EXPECT_EQ(outline.targetCount(), 0);
    outline.SetEnabled(false);
    world.Frames(1);
    EXPECT_TRUE(render().lastFrame().outlines.empty());
}

TEST_F(NullRendering, LinePointsAreKeptAndTheRibbonHasTheirWidth) {
    auto& line = world.Create("Laser").AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(0, Vector3(0, 0, 5));
    line.SetPosition(1, Vector3(4, 0, 5));
    line.SetStartWidth(0.2f);
    line.SetEndWidth(0.6f);
    // With two points the valid indices are 0 and 1. Writing index 2 logs an error and leaves the
    // existing points as they were.
    line.SetPosition(2, Vector3::zero);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "no point 2"));
    EXPECT_EQ(line.GetPosition(1), Vector3(4, 0, 5));

    DynamicGeometry geometry;
    line.BuildGeometry(Vector3::zero, geometry);
    ASSERT_EQ(geometry.vertices.size(), 4u);
    // Vertices 0 and 3 are the two edges of the ribbon at its start, 1 and 2 those at its end, so
    // their distances are the start and end widths.
    EXPECT_NEAR(Vector3::Distance(geometry.vertices[0].position, geometry.vertices[3].position), 0.2f, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(geometry.vertices[1].position, geometry.vertices[2].position), 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(geometry.vertices[1].uv.x, 1.0f); // stretched over the line

    // In local space the points are moved by the transform: (0, 0, 5) on an object at (0, 10, 0)
    // ends up at (0, 10, 5).
    line.SetUseWorldSpace(false);
    line.transform().SetPosition(Vector3(0, 10, 0));
    std::vector<Vector3> points;
    line.GetWorldPositions(points);
    EXPECT_EQ(points[0], Vector3(0, 10, 5));

    line.SetUseWorldSpace(true);
    world.Frames(1);
    EXPECT_TRUE(render().stats().Drew(&line));
    line.SetPositionCount(1);
    world.Frames(1);
    EXPECT_FALSE(render().stats().Drew(&line)) << "a single point draws nothing";
}

TEST_F(NullRendering, TrailsDropPointsOlderThanTheirTime) {
    GameObject& rocket = world.Create("Rocket");
    auto& trail = rocket.AddComponent<TrailRenderer>();
    trail.SetTime(0.5f);
    trail.SetMinVertexDistance(0.5f);
    for (int i = 0; i < 30; ++i) {
        rocket.transform().SetPosition(Vector3(0, 0, static_cast<float>(i) * 0.1f));
        world.Frames(1, 0.05f);
    }
    // 1.5 s of flight at 2 m/s: points every 0.5 m, only the last 0.5 s remain.
    EXPECT_GE(trail.positionCount(), 2);
    EXPECT_LE(trail.positionCount(), 3);
    // The rocket ends at z = 2.9 and covers 1 m in the last 0.5 s, so the oldest kept point lies
    // near 1.9; 1.8 leaves some margin.
    EXPECT_GT(trail.GetPosition(0).z, 1.8f);
    trail.SetEmitting(false);
    // 12 frames of 0.05 s make 0.6 s, longer than the trail's 0.5 s. With emission off nothing
    // replaces the points that expire.
    world.Frames(12, 0.05f);
    EXPECT_EQ(trail.positionCount(), 0);
}

TEST_F(NullRendering, DecalsSitOnTheSurfaceAndFollowTheirTarget) {
    GameObject& body = world.Create("Body");
    auto& decal = world.Create("Hit").AddComponent<Decal>();
    decal.SetSurfaceDistance(0.001f);
    // The arguments are the surface point and its normal. The decal is lifted along the normal by
    // the surface distance, 6 - 0.001 = 5.999, and faces against the normal, into the surface.
    decal.Place(Vector3(0, 0, 6), Vector3(0, 0, -1));
    EXPECT_EQ(decal.transform().position(), Vector3(0, 0, 5.999f));
    EXPECT_EQ(decal.transform().forward(), Vector3(0, 0, 1));
    world.Frames(1);
    EXPECT_TRUE(render().stats().Drew(&decal));

    decal.SetProjectionTarget(&body);
    // A decal is hidden while its target is inactive. Destroying the target must keep it hidden,
    // not turn it back into a decal without a target.
    body.SetActive(false);
    world.Frames(1);
    EXPECT_FALSE(render().stats().Drew(&decal));
    Object::Destroy(&body);
    world.Frames(1);
    EXPECT_FALSE(render().stats().Drew(&decal)) << "the target is gone";

    Decal::SetHideMeshGlobally(false);
    EXPECT_FALSE(Decal::hideMeshGlobally());
}

TEST(Screen, KeepsAHeadlessSizeThatCamerasUse) {
    testing::TestWorld world;
    auto& camera = world.Create("Camera").AddComponent<Camera>();
    EXPECT_EQ(camera.pixelWidth(), 1280);
    Screen::SetResolution(640, 480);
    EXPECT_EQ(camera.pixelWidth(), 640);
    EXPECT_FLOAT_EQ(camera.aspect(), 640.0f / 480.0f);
    // The rect is given in fractions of the screen: x and width are 0.5 * 640 = 320, and the full
    // height is 480.
    camera.SetRect(Rect(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(camera.pixelRect(), Rect(320, 0, 320, 480));
}

TEST(Screen, ReturnsToItsDefaultWhenTheWorldShutsDown) {
    {
        // The inner scope ends the world before the checks. The screen size is static, so without
        // this reset one test's resolution would leak into the next.
        testing::TestWorld world;
        Screen::SetResolution(100, 100);
    }
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
}

// The sun's shadow map of a frame: fitted to the main camera and drawn with the opaque
// meshes that can throw a shadow into it, nothing else.
TEST_F(NullRendering, TheShadowMapHoldsTheOpaqueCastersNearTheViewAndFollowsTheSwitch) {
    GameObject& sun = world.Create("Sun");
    sun.AddComponent<Light>();
    sun.transform().SetRotation(Quaternion::Euler(50, -30, 0));
    MeshRenderer& near = Box(Vector3(0, 0, 5), "Near");
    // The sun shines down and towards +Z, so a box behind the camera can still throw its shadow
    // into the view. Casters therefore can't be chosen by camera visibility alone.
    MeshRenderer& behind = Box(Vector3(0, 0, -3), "Behind the camera, still casting into view");
    // Nothing but its distance keeps this box out: it is opaque and casts shadows like the near
    // one.
    MeshRenderer& far = Box(Vector3(0, 0, 400), "Far past the shadow distance");
    MeshRenderer& noCast = Box(Vector3(1, 0, 5), "Casts no shadow");
    noCast.SetShadowCastingMode(ShadowCastingMode::Off);
    MeshRenderer& glass = Box(Vector3(-1, 0, 5), "See-through");
    glass.SetSharedMaterial(Material::Create(ShaderKind::Transparent, Color(1, 1, 1, 0.5f)));
    world.Frames(1);
    const ShadowState& shadow = render().lastFrame().shadow;
    ASSERT_TRUE(shadow.enabled);
    // Compares addresses, so it asks for this very renderer and not for one that looks the same.
    auto casts = [&](Renderer& r) {
        return std::find(shadow.casters.begin(), shadow.casters.end(), &r) != shadow.casters.end();
    };
    EXPECT_TRUE(casts(near));
    EXPECT_TRUE(casts(behind));
    EXPECT_FALSE(casts(far));
    EXPECT_FALSE(casts(noCast));
    EXPECT_FALSE(casts(glass));
    EXPECT_GT(shadow.worldTexel, 0.0f);

    // A point on the near box falls inside the shadow map.
    Vector3 clip = shadow.viewProjection.MultiplyPoint(Vector3(0, 0, 5));
    // The map covers -1 to 1 on both axes, so a point outside that range would have no shadow
    // texel.
    EXPECT_LT(std::fabs(clip.x), 1.0f);
    EXPECT_LT(std::fabs(clip.y), 1.0f);

    // Features are switched by name, and the next frame must drop the caster list as well as the
    // enabled flag.
    render().SetFeatureEnabled("shadows", false);
    world.Frames(1);
    EXPECT_FALSE(render().lastFrame().shadow.enabled);
    EXPECT_TRUE(render().lastFrame().shadow.casters.empty());
    EXPECT_FALSE(render().lastFrame().features.shadows);
}

// Headless, the draw order and the shadow map wait until the last frame is read: read after
// renderers came since, the frame keeps what its camera saw and the shadow reads the
// renderers there are now.
TEST_F(NullRendering, TheLastFrameReadAfterRenderersCameKeepsItsViews) {
    GameObject& sun = world.Create("Sun");
    sun.AddComponent<Light>();
    sun.transform().SetRotation(Quaternion::Euler(50, -30, 0));
    // Far is created before near, so the front-to-back order checked below can't come from
    // creation order.
    MeshRenderer& far = Box(Vector3(0, 0, 9), "Far");
    MeshRenderer& near = Box(Vector3(0, 0, 4), "Near");
    world.Frames(1);
    // The eight later boxes stand at z = 6, between near and far, with x from -1.4 to 1.4, all in
    // view of the camera.
    std::vector<MeshRenderer*> later;
    for (int i = 0; i < 8; ++i)
        later.push_back(&Box(Vector3(0.4f * static_cast<float>(i) - 1.4f, 0, 6), "Later"));
    // This first read finishes the frame. Its view still holds the two boxes the camera saw, while
    // the shadow casters already include the later ones.
    const FrameData& frame = render().lastFrame();
    ASSERT_EQ(frame.views.size(), 1u);
    ASSERT_EQ(frame.views[0].opaque.size(), 2u);
    EXPECT_EQ(frame.views[0].opaque[0].renderer, &near) << "front to back";
    EXPECT_EQ(frame.views[0].opaque[1].renderer, &far);
    ASSERT_TRUE(frame.shadow.enabled);
    EXPECT_NE(std::find(frame.shadow.casters.begin(), frame.shadow.casters.end(), later.back()),
              frame.shadow.casters.end());

    // Read once, every frame is finished from then on.
    world.Frames(1);
    // The old reference shows the new frame without another call to lastFrame(): 2 + 8 = 10 boxes,
    // with near still first and far last.
    EXPECT_EQ(frame.views[0].opaque.size(), 10u);
    EXPECT_EQ(frame.views[0].opaque[0].renderer, &near);
    EXPECT_EQ(frame.views[0].opaque.back().renderer, &far);
}

// Casters that stand still are drawn once into a kept map; the backend redraws it only when
// the still set, one of them or the light's box changes. Moving casters are drawn each frame.
TEST_F(NullRendering, StillCastersAreKeptInTheShadowMapUntilTheyOrTheLightBoxChange) {
    GameObject& sun = world.Create("Sun");
    sun.AddComponent<Light>();
    sun.transform().SetRotation(Quaternion::Euler(50, -30, 0));
    MeshRenderer& a = Box(Vector3(0, 0, 5), "A");
    MeshRenderer& b = Box(Vector3(2, 0, 6), "B");
    // Reading the frame once before any has run makes every later frame finish its shadow data, so
    // the checks below can go through this one reference.
    const ShadowState& shadow = render().lastFrame().shadow;
    // Still casters are kept at the front of the list, and staticCount says how many there are.
    // Searching only that range tells a still caster from a moving one.
    auto still = [&](Renderer& r) {
        auto end = shadow.casters.begin() + static_cast<std::ptrdiff_t>(shadow.staticCount);
        return std::find(shadow.casters.begin(), end, &r) != end;
    };
    world.Frames(1);
    ASSERT_EQ(shadow.casters.size(), 2u);
    EXPECT_EQ(shadow.staticCount, 0u) << "new casters are not still yet";
    // A caster has to rest for some frames before it counts as still; ten are enough.
    world.Frames(10);
    EXPECT_TRUE(still(a));
    EXPECT_TRUE(still(b));
    // The version changes whenever the kept map needs redrawing. The tests compare it for equality
    // only, so the size of a step does not matter.
    const uint64_t settled = shadow.staticVersion;
    world.Frames(5);
    EXPECT_EQ(shadow.staticVersion, settled) << "nothing changed: the kept map stays";

    // A moves: it leaves the kept map once and is drawn every frame while it moves.
    uint64_t whileMoving = 0;
    for (int i = 0; i < 5; ++i) {
        a.transform().SetPosition(Vector3(0.1f * static_cast<float>(i + 1), 0, 5));
        world.Frames(1);
        EXPECT_FALSE(still(a));
        EXPECT_TRUE(still(b));
        // The first move takes A out of the still set and changes the version. Later moves must
        // leave it alone, or the kept map would be redrawn on every frame.
        if (i == 0) whileMoving = shadow.staticVersion;
        EXPECT_EQ(shadow.staticVersion, whileMoving);
    }
    EXPECT_NE(whileMoving, settled);
    world.Frames(10);
    EXPECT_TRUE(still(a)) << "at rest again, it goes back into the kept map";
    // Taking A back changes what the kept map holds, so its version has to change again.
    EXPECT_NE(shadow.staticVersion, whileMoving);

    // The camera moves a little: the light's box holds; far: it moves and the map is redrawn.
    uint64_t before = shadow.staticVersion;
    // A copy is needed here, because the next frame writes its own matrix into the same state.
    Matrix4x4 box = shadow.viewProjection;
    camera->transform().SetPosition(Vector3(0.01f, 0, 0.01f));
    world.Frames(1);
    EXPECT_EQ(shadow.staticVersion, before);
    EXPECT_TRUE(shadow.viewProjection == box);
    // This step is large enough to move the light's box, so the map is redrawn even though both
    // casters are still at rest.
    camera->transform().SetPosition(Vector3(10, 0, 0));
    world.Frames(1);
    EXPECT_NE(shadow.staticVersion, before);
    EXPECT_TRUE(still(a)) << "the casters themselves did not move";

    before = shadow.staticVersion;
    // The reference b is dead after this line, so only the count, the version and the caster a may
    // be looked at.
    Object::Destroy(b.gameObject());
    world.Frames(1);
    EXPECT_EQ(shadow.casters.size(), 1u);
    EXPECT_NE(shadow.staticVersion, before) << "a caster gone is a change";
}

} // namespace
} // namespace engine
