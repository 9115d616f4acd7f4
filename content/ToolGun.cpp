/*
 * Assembles the tool gun from primitives and registers the builder as a template. The builder
 * hangs the visible pieces, two marker points and a switched-off beam line under the root it is
 * given, and adds the weapon component last, when the transforms and the line it refers to exist.
 * All of it is laid out in the root's own axes, with +z running out through the tip.
 */
#include "content/ToolGun.h"

#include "content/Weapons.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "weapons/ToolGun.h"

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// Places a piece in the parent's axes; no collider is added here.
GameObject& Piece(Transform& parent, PrimitiveType type, const char* name, const Vector3& at,
                  const Vector3& size, const MaterialPtr& material) {
    GameObject& part = CreatePrimitive(type, name, &parent, material);
    part.transform().SetLocalPosition(at);
    part.transform().SetLocalScale(size);
    return part;
}

// A blocky emitter with a cyan tip; the beam leaves from the tip and bends toward the body.
void BuildToolGun(GameObject& root) {
    Transform& t = root.transform();
    MaterialPtr body = Material::Create(ShaderKind::Lit, Color(0.85f, 0.86f, 0.9f, 1));
    MaterialPtr dark = Material::Create(ShaderKind::Lit, Color(0.15f, 0.16f, 0.18f, 1));
    MaterialPtr glow = Material::Create(ShaderKind::Unlit, Color(0.3f, 0.95f, 1, 1));
    Piece(t, PrimitiveType::Cube, "Body", Vector3(0, 0.05f, 0.1f), Vector3(0.09f, 0.11f, 0.3f), body);
    Piece(t, PrimitiveType::Cube, "Grip", Vector3(0, -0.04f, 0.02f), Vector3(0.04f, 0.1f, 0.05f), dark);
    Piece(t, PrimitiveType::Sphere, "Tip", Vector3(0, 0.05f, 0.28f), Vector3(0.06f, 0.06f, 0.06f), glow);

    Transform& rayStart = GameObject::Create("RayStart", &t).transform();
    rayStart.SetLocalPosition(Vector3(0, 0.05f, 0.2f));
    Transform& muzzle = GameObject::Create("Muzzle", &t).transform();
    muzzle.SetLocalPosition(Vector3(0, 0.05f, 0.3f));

    // Six points make five segments, which lets the beam curve; two points could only draw a
    // straight line.
    auto& line = GameObject::Create("Beam", &t).AddComponent<LineRenderer>();
    line.SetPositionCount(6);
    line.SetStartWidth(0.04f);
    line.SetEndWidth(0.02f);
    line.SetStartColor(Color(0.3f, 0.95f, 1, 0.5f));
    line.SetEndColor(Color(0.3f, 0.95f, 1, 1));
    line.SetEnabled(false);

    auto& gun = root.AddComponent<ToolGun>();
    // Aiming and the muzzle share one transform, 0.02 ahead of the tip's centre, so moving it
    // moves both.
    gun.AimTransform = Ref<Transform>(&muzzle);
    gun._layerMask = WeaponLayers();
    gun._lineRenderer = Ref<LineRenderer>(&line);
    gun._rayStart = Ref<Transform>(&rayStart);
    gun._muzzle = Ref<Transform>(&muzzle);
    gun._grabText = "Link";
}

} // namespace

void RegisterToolGun() {
    Template::Register(kToolGunTemplate, BuildToolGun);
}

} // namespace content
