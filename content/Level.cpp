#include "content/Level.h"

#include "character/locomotion/Rail.h"
#include "character/player/CharSpawnPoints.h"
#include "character/player/PlayerTP.h"
#include "content/Launchers.h"
#include "content/Layers.h"
#include "content/LevelAreas.h"
#include "content/Props.h"
#include "content/Weapons.h"
#include "content/WorldLook.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Spline.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "health/DeathTrigger.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

using namespace engine;

namespace {

struct Palette {
    MaterialPtr ground = Material::Create(ShaderKind::Lit, Color(0.36f, 0.45f, 0.33f, 1));
    MaterialPtr stone = Material::Create(ShaderKind::Lit, Color(0.62f, 0.62f, 0.66f, 1));
    MaterialPtr wall = Material::Create(ShaderKind::Lit, Color(0.72f, 0.64f, 0.52f, 1));
    MaterialPtr pit = Material::Create(ShaderKind::Lit, Color(0.16f, 0.12f, 0.12f, 1));
    MaterialPtr metal = Material::Create(ShaderKind::Lit, Color(0.25f, 0.27f, 0.32f, 1));
};

// A static box: the cube mesh and a box collider, both sized by the object's scale.
GameObject& StaticBox(Transform& parent, std::string_view name, const Vector3& centre, const Vector3& size,
                      const MaterialPtr& material, const Quaternion& rotation = Quaternion::identity) {
    GameObject& box = CreatePrimitive(PrimitiveType::Cube, name, &parent, material);
    box.transform().SetPosition(centre);
    box.transform().SetRotation(rotation);
    box.transform().SetLocalScale(size);
    box.AddComponent<BoxCollider>();
    box.SetStatic(true);
    return box;
}

// The floor: four tiles around the pit's rim, so the pit is a real hole.
void BuildGround(Transform& level, const Palette& colours) {
    using L = LevelLayout;
    const float minX = -30, maxX = 30, minZ = -20, maxZ = 60;
    auto tile = [&](const char* name, float x0, float x1, float z0, float z1) {
        StaticBox(level, name, Vector3((x0 + x1) / 2, -0.5f, (z0 + z1) / 2), Vector3(x1 - x0, 1, z1 - z0),
                  colours.ground)
            .GetComponent<MeshRenderer>()
            ->SetEnabled(false); // the floor surface below shows instead
    };
    BuildFloorSurface(level, minX, maxX, minZ, maxZ, L::kPitMinX, L::kPitMaxX, L::kPitMinZ, L::kPitMaxZ,
                      colours.ground);
    tile("GroundSouth", minX, maxX, minZ, L::kPitMinZ);
    tile("GroundNorth", minX, maxX, L::kPitMaxZ, maxZ);
    tile("GroundWest", minX, L::kPitMinX, L::kPitMinZ, L::kPitMaxZ);
    tile("GroundEast", L::kPitMaxX, maxX, L::kPitMinZ, L::kPitMaxZ);

    // Around the level: walls the player cannot leave over, also with a jump from the high
    // platforms (a 3 m wall was cleared from the 2 m one).
    const float height = 8, thick = 1;
    StaticBox(level, "WallSouth", Vector3(0, height / 2, minZ - thick / 2),
              Vector3(maxX - minX + 2, height, thick), colours.wall);
    StaticBox(level, "WallNorth", Vector3(0, height / 2, maxZ + thick / 2),
              Vector3(maxX - minX + 2, height, thick), colours.wall);
    StaticBox(level, "WallWest", Vector3(minX - thick / 2, height / 2, (minZ + maxZ) / 2),
              Vector3(thick, height, maxZ - minZ), colours.wall);
    StaticBox(level, "WallEast", Vector3(maxX + thick / 2, height / 2, (minZ + maxZ) / 2),
              Vector3(thick, height, maxZ - minZ), colours.wall);
}

// The pit: sides, a floor and the death trigger filling its lower half.
void BuildPit(Transform& level, const Palette& colours) {
    using L = LevelLayout;
    const float width = L::kPitMaxX - L::kPitMinX, length = L::kPitMaxZ - L::kPitMinZ;
    const float cx = (L::kPitMinX + L::kPitMaxX) / 2, cz = (L::kPitMinZ + L::kPitMaxZ) / 2;
    const float depth = -L::kPitFloor;
    StaticBox(level, "PitFloor", Vector3(cx, L::kPitFloor - 0.5f, cz), Vector3(width, 1, length),
              colours.pit);
    StaticBox(level, "PitSideSouth", Vector3(cx, -depth / 2 - 0.5f, L::kPitMinZ - 0.5f),
              Vector3(width + 2, depth - 1, 1), colours.pit);
    StaticBox(level, "PitSideNorth", Vector3(cx, -depth / 2 - 0.5f, L::kPitMaxZ + 0.5f),
              Vector3(width + 2, depth - 1, 1), colours.pit);
    StaticBox(level, "PitSideWest", Vector3(L::kPitMinX - 0.5f, -depth / 2 - 0.5f, cz),
              Vector3(1, depth - 1, length), colours.pit);
    StaticBox(level, "PitSideEast", Vector3(L::kPitMaxX + 0.5f, -depth / 2 - 0.5f, cz),
              Vector3(1, depth - 1, length), colours.pit);

    GameObject& trigger = GameObject::Create("PitDeathTrigger", &level);
    trigger.SetLayer(kTriggerLayer);
    trigger.SetStatic(true);
    trigger.transform().SetPosition(Vector3(cx, L::kPitFloor + 1.75f, cz));
    auto& volume = trigger.AddComponent<BoxCollider>();
    volume.SetSize(Vector3(width, 3.5f, length));
    volume.SetTrigger(true);
    trigger.AddComponent<Korvane::DeathTrigger>();
}

// Under everything: whatever still leaves the level (a body flung over a wall, through a
// gap) dies in a wide death volume and comes to rest on a floor below it, so its respawn
// never waits for a fall without end.
void BuildSafetyNet(Transform& level) {
    const float span = 600;
    GameObject& floor = GameObject::Create("SafetyFloor", &level);
    floor.transform().SetPosition(Vector3(0, -62, 0));
    floor.AddComponent<BoxCollider>().SetSize(Vector3(span, 4, span));
    floor.SetStatic(true);

    GameObject& trigger = GameObject::Create("SafetyDeathTrigger", &level);
    trigger.SetLayer(kTriggerLayer);
    trigger.SetStatic(true);
    trigger.transform().SetPosition(Vector3(0, -40, 0));
    auto& volume = trigger.AddComponent<BoxCollider>();
    volume.SetSize(Vector3(span, 30, span));
    volume.SetTrigger(true);
    trigger.AddComponent<Korvane::DeathTrigger>();
}

// Ramps, steps and raised platforms on either side of the start, and the platform ahead.
void BuildHeights(Transform& level, const Palette& colours) {
    using L = LevelLayout;
    StaticBox(level, "Platform", L::kPlatformCentre, L::kPlatformSize, colours.stone);

    // West: a ramp of about 17 degrees up onto a platform 2 m high.
    const float rampRise = 2, rampRun = 6.5f;
    const float rampAngle = std::atan2(rampRise, rampRun) * Mathf::Rad2Deg;
    const float rampLength = std::sqrt(rampRise * rampRise + rampRun * rampRun);
    StaticBox(level, "RampWest", Vector3(-12, rampRise / 2 - 0.2f, 2 + rampRun / 2),
              Vector3(3, 0.4f, rampLength + 0.2f), colours.stone, Quaternion::Euler(-rampAngle, 0, 0));
    StaticBox(level, "HighPlatformWest", Vector3(-12, rampRise / 2, 2 + rampRun + 3), Vector3(6, rampRise, 6),
              colours.stone);
    StaticBox(level, "RampBackWest", Vector3(-17, 0.3f, 14), Vector3(4, 0.6f, 4), colours.stone,
              Quaternion::Euler(0, 0, 8));

    // East: a flight of six 20 cm steps up onto a platform 1.2 m high.
    const float stepRise = 0.2f, stepRun = 0.5f;
    for (int i = 0; i < 6; ++i) {
        const float top = stepRise * static_cast<float>(i + 1);
        StaticBox(level, "StepEast" + std::to_string(i + 1),
                  Vector3(12, top / 2, 2 + stepRun * (static_cast<float>(i) + 0.5f)),
                  Vector3(3, top, stepRun), colours.stone);
    }
    StaticBox(level, "HighPlatformEast", Vector3(12, 0.6f, 2 + 6 * stepRun + 3), Vector3(6, 1.2f, 6),
              colours.stone);

    // Low walls to run along and jump over.
    StaticBox(level, "LowWallWest", Vector3(-6, 0.5f, 22), Vector3(0.5f, 1, 8), colours.wall);
    StaticBox(level, "LowWallEast", Vector3(7, 0.75f, 24), Vector3(6, 1.5f, 0.5f), colours.wall);
}

// The rail: a spline climbing from over the platform's far end, with box colliders along it on
// the rail layer for the character's probe, and a bar drawn along each piece.
void BuildRail(Transform& level, const Palette& colours) {
    using L = LevelLayout;
    GameObject& object = GameObject::Create("Rail", &level);
    object.SetLayer(kRailLayer);
    object.SetStatic(true);
    auto& container = object.AddComponent<SplineContainer>();
    container.SetSpline(Spline::CatmullRom({L::kRailPoints.begin(), L::kRailPoints.end()}));
    auto& rail = object.AddComponent<Korvane::Rail>();
    rail.SplineContainer = Ref<SplineContainer>(&container);
    rail.Speed = L::kRailSpeed;

    constexpr int kPieces = 24;
    Vector3 previous = container.EvaluatePosition(0);
    for (int i = 1; i <= kPieces; ++i) {
        const Vector3 next = container.EvaluatePosition(static_cast<float>(i) / kPieces);
        const Vector3 mid = (previous + next) * 0.5f;
        const Vector3 span = next - previous;
        auto& box = object.AddComponent<BoxCollider>();
        box.SetCenter(mid);
        box.SetSize(Vector3(std::fabs(span.x) + 0.15f, std::fabs(span.y) + 0.15f, std::fabs(span.z) + 0.15f));

        GameObject& bar = CreatePrimitive(PrimitiveType::Cube, "RailBar", &object.transform(), colours.metal);
        bar.SetStatic(true);
        bar.transform().SetPosition(mid);
        bar.transform().SetRotation(Quaternion::LookRotation(span.Normalized()));
        bar.transform().SetLocalScale(Vector3(0.08f, 0.08f, span.Magnitude() + 0.02f));
        previous = next;
    }
    // Posts holding the rail's two ends, off to the side so a rider falls clear of them.
    for (const Vector3& end : {L::kRailPoints.front(), L::kRailPoints.back()}) {
        GameObject& post =
            CreatePrimitive(PrimitiveType::Cube, "RailPost", &object.transform(), colours.metal);
        post.SetStatic(true);
        post.transform().SetPosition(Vector3(end.x + 1.5f, end.y / 2, end.z));
        post.transform().SetLocalScale(Vector3(0.12f, end.y, 0.12f));
        GameObject& arm = CreatePrimitive(PrimitiveType::Cube, "RailArm", &object.transform(), colours.metal);
        arm.SetStatic(true);
        arm.transform().SetPosition(Vector3(end.x + 0.75f, end.y, end.z));
        arm.transform().SetLocalScale(Vector3(1.5f, 0.08f, 0.08f));
    }
}

// Loose props: crates, barrels and a see-saw plank on a pivot.
void BuildProps(Transform& level, const Palette& colours) {
    const Vector3 crates[] = {
        {-4, 0.5f, 6}, {-4.2f, 1.5f, 6.1f}, {-5.3f, 0.5f, 6.2f}, {5, 0.5f, 14}, {-8, 0.5f, 26}};
    for (const Vector3& at : crates)
        PlaceProp(PropIds::kCrate, level, at);
    const Vector3 barrels[] = {{3.5f, 0.6f, 6}, {4.5f, 0.6f, 6.6f}, {-3, 0.6f, 18}, {9, 0.6f, 28}};
    for (const Vector3& at : barrels)
        PlaceProp(PropIds::kExplosiveBarrel, level, at);

    // The see-saw: a stand and a plank hinged on its top.
    StaticBox(level, "PlankStand", Vector3(8, 0.3f, 8), Vector3(0.6f, 0.6f, 0.6f), colours.stone);
    PlaceProp(PropIds::kSeesawPlank, level, Vector3(8, 0.7f, 8));
}

void BuildSpawnPoints(Transform& level) {
    GameObject& set = GameObject::Create("SpawnPoints", &level);
    set.SetActive(false);
    auto& points = set.AddComponent<CharSpawnPoints>();
    int index = 0;
    for (const Vector3& at : LevelLayout::kSpawnPoints) {
        GameObject& point = GameObject::Create("SpawnPoint" + std::to_string(index++), &set.transform());
        point.transform().SetPosition(at);
        points._points.emplace_back(&point.transform());
    }
    set.SetActive(true);
}

} // namespace

void BuildLevel() {
    SetUpLayers();
    Palette colours;
    DressSurfaces(colours.ground, colours.wall, colours.stone);
    ApplyWorldLook();
    GameObject& root = GameObject::Create("Level");
    root.SetStatic(true);
    Transform& level = root.transform();

    GameObject& sun = GameObject::Create("Sun", &level);
    sun.transform().SetRotation(Quaternion::Euler(50, -35, 0));
    auto& light = sun.AddComponent<Light>();
    light.color = Color(1, 0.96f, 0.88f, 1);
    light.intensity = 1.0f;

    BuildGround(level, colours);
    BuildPit(level, colours);
    BuildSafetyNet(level);
    BuildHeights(level, colours);
    BuildRail(level, colours);
    BuildProps(level, colours);
    BuildSpawnPoints(level);
    BuildRange(level);
    BuildBarrelChain(level);
    BuildLevelAreas();
}

void SetUpLayers() {
    LayerMask::SetLayerName(kPlayerLayer, "Player");
    LayerMask::SetLayerName(kRailLayer, "Rail");
    LayerMask::SetLayerName(kBoneLayer, "PlayerBones");
    LayerMask::SetLayerName(kPropLayer, "Props");
    LayerMask::SetLayerName(kTriggerLayer, "Triggers");
    // The capsule and the skin's bones never push each other; rails are only probed.
    Physics::IgnoreLayerCollision(kPlayerLayer, kBoneLayer);
    for (int layer = 0; layer < 32; ++layer)
        Physics::IgnoreLayerCollision(kRailLayer, layer);
}

LayerMask GroundLayers() {
    return LayerMask(~(LayerMask::Layer(kPlayerLayer).value | LayerMask::Layer(kBoneLayer).value |
                       LayerMask::Layer(kRailLayer).value | LayerMask::Layer(kTriggerLayer).value |
                       LayerMask::Of({kPlayAreaLayer, kPlayAreaOffLayer}).value));
}

} // namespace content
