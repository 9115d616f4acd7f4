#include "content/LevelAreas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <string>

namespace content {

using namespace engine;

namespace {

// The ground's own colour, which an area's floor is a tint of.
constexpr Color kGround{0.36f, 0.45f, 0.33f, 1};
constexpr Color kPaving{0.7f, 0.66f, 0.58f, 1};

Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1);
}

// A flat coloured piece laid on the ground: no collider, so it changes nothing but the look.
void Lay(Transform& parent, const std::string& name, float x0, float x1, float z0, float z1, float lift,
         const MaterialPtr& material) {
    GameObject& piece = CreatePrimitive(PrimitiveType::Cube, name, &parent, material);
    piece.SetStatic(true);
    piece.transform().SetPosition(Vector3((x0 + x1) / 2, lift / 2, (z0 + z1) / 2));
    piece.transform().SetLocalScale(Vector3(x1 - x0, lift, z1 - z0));
}

GameObject& Solid(Transform& parent, const char* name, PrimitiveType shape, const Vector3& at,
                  const Vector3& size, const MaterialPtr& material) {
    GameObject& piece = CreatePrimitive(shape, name, &parent, material);
    piece.SetStatic(true);
    piece.transform().SetPosition(at);
    piece.transform().SetLocalScale(size);
    return piece;
}

// An area's floor: a faint tint of the ground inside a border in the area's colour. The titan
// bay gets its border only: its floor is the titans' own.
void BuildArea(Transform& root, const LevelArea& area, bool floor) {
    GameObject& object = GameObject::Create(std::string("Area_") + area.id, &root);
    object.SetStatic(true);
    Transform& t = object.transform();
    const MaterialPtr edge = Material::Create(ShaderKind::Lit, area.colour);
    if (floor) {
        Lay(t, "AreaFloor", area.minX, area.maxX, area.minZ, area.maxZ, 0.016f,
            Material::Create(ShaderKind::Lit, Mix(kGround, area.colour, 0.22f)));
    }
    const float w = 0.35f;
    Lay(t, "AreaEdge", area.minX, area.maxX, area.minZ, area.minZ + w, 0.03f, edge);
    Lay(t, "AreaEdge", area.minX, area.maxX, area.maxZ - w, area.maxZ, 0.03f, edge);
    Lay(t, "AreaEdge", area.minX, area.minX + w, area.minZ, area.maxZ, 0.03f, edge);
    Lay(t, "AreaEdge", area.maxX - w, area.maxX, area.minZ, area.maxZ, 0.03f, edge);

    // The sign: a post with a board in the area's colour, a light strip across it and a lamp
    // on top, so an area is told from afar and by night-dark corners alike.
    const MaterialPtr post = Material::Create(ShaderKind::Lit, Color(0.22f, 0.23f, 0.26f, 1));
    Solid(t, "SignPost", PrimitiveType::Cube, area.sign + Vector3(0, 1.1f, 0), Vector3(0.14f, 2.2f, 0.14f),
          post)
        .AddComponent<BoxCollider>();
    Solid(t, "SignBoard", PrimitiveType::Cube, area.sign + Vector3(0, 2.35f, 0), Vector3(1.6f, 0.7f, 0.1f),
          edge);
    Solid(t, "SignStripe", PrimitiveType::Cube, area.sign + Vector3(0, 2.35f, 0), Vector3(1.3f, 0.12f, 0.12f),
          Material::Create(ShaderKind::Unlit, Mix(area.colour, Color::white, 0.7f)));
    Solid(t, "SignLamp", PrimitiveType::Sphere, area.sign + Vector3(0, 2.9f, 0), Vector3(0.3f, 0.3f, 0.3f),
          Material::Create(ShaderKind::Unlit, Color(1, 0.92f, 0.7f, 1)));
}

// A paved strip from one route point to the next.
void BuildPath(Transform& root, const MaterialPtr& paving, const Vector3& from, const Vector3& to) {
    Vector3 span = to - from;
    span.y = 0;
    const float length = span.Magnitude();
    if (length < 0.01f) return;
    GameObject& strip = CreatePrimitive(PrimitiveType::Cube, "Path", &root, paving);
    strip.SetStatic(true);
    const Vector3 mid = (from + to) * 0.5f;
    strip.transform().SetPosition(Vector3(mid.x, 0.011f, mid.z));
    strip.transform().SetRotation(Quaternion::Euler(0, std::atan2(span.x, span.z) * Mathf::Rad2Deg, 0));
    strip.transform().SetLocalScale(Vector3(1.6f, 0.022f, length + 1.6f));
}

} // namespace

void BuildLevelAreas() {
    GameObject& object = GameObject::Create("LevelAreas");
    object.SetStatic(true);
    Transform& root = object.transform();
    for (const LevelArea* area : LevelAreas::kAreas)
        BuildArea(root, *area, area != &LevelAreas::kTitanBay);
    const MaterialPtr paving = Material::Create(ShaderKind::Lit, kPaving);
    for (size_t i = 1; i < LevelAreas::kRoute.size(); ++i)
        BuildPath(root, paving, LevelAreas::kRoute[i - 1], LevelAreas::kRoute[i]);
}

} // namespace content
