/*
 * Wraps ragdoll bones in slightly oversized see-through shells and sets up the colour ramp for
 * their damage tints. AddBoneTintShells has Shell match a primitive to each bone's collider, then
 * appends the new renderer to that bone's own list, so the colliders must be assigned first. The
 * ramp lives on a separate helper object.
 */
#include "content/BoneTint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Gradient.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "health/BoneRenderersColorHelper.h"
#include "health/RagdollPart.h"

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// How much larger than the collider the shell is, so it shows over the skin's mesh.
constexpr float kShellMargin = 1.08f;

// Returns null for a collider that is neither capsule nor sphere, and the caller then leaves that
// bone without a shell. The shell is a child of the collider's transform, so it follows the bone.
MeshRenderer* Shell(Collider& collider) {
    Transform& bone = collider.transform();
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider)) {
        GameObject& shell = CreatePrimitive(PrimitiveType::Capsule, "DamageTint", &bone);
        Transform& t = shell.transform();
        t.SetLocalPosition(capsule->center());
        // The primitive capsule is 1 wide and 2 tall along its Y.
        const float width = 2 * capsule->radius() * kShellMargin;
        // A capsule of radius 0.1 and height 0.5 gives a width of 0.216 and a Y scale of 0.27,
        // which is 0.54 tall.
        t.SetLocalScale(Vector3(width, capsule->height() / 2 * kShellMargin, width));
        // Directions 0 and 2 are X and Z, so the Y-long primitive is turned onto them; direction 1
        // needs no turn.
        if (capsule->direction() == 0) t.SetLocalRotation(Quaternion::Euler(0, 0, 90));
        if (capsule->direction() == 2) t.SetLocalRotation(Quaternion::Euler(90, 0, 0));
        return shell.GetComponent<MeshRenderer>();
    }
    if (auto* sphere = dynamic_cast<SphereCollider*>(&collider)) {
        GameObject& shell = CreatePrimitive(PrimitiveType::Sphere, "DamageTint", &bone);
        shell.transform().SetLocalPosition(sphere->center());
        const float size = 2 * sphere->radius() * kShellMargin;
        shell.transform().SetLocalScale(Vector3(size, size, size));
        return shell.GetComponent<MeshRenderer>();
    }
    return nullptr;
}

} // namespace

// Adds a new shell on every call, so run it once per ragdoll. Null bones and bones without a
// collider are skipped.
void AddBoneTintShells(const std::vector<Ref<RagdollPart>>& bones) {
    for (const Ref<RagdollPart>& bone : bones) {
        Collider* collider = bone ? bone->collider() : nullptr;
        if (!collider) continue;
        MeshRenderer* renderer = Shell(*collider);
        if (!renderer) continue;
        renderer->gameObject().SetLayer(bone->gameObject().layer());
        renderer->SetSharedMaterial(Material::Create(ShaderKind::Transparent, RagdollPart::_defaultColor));
        bone->_renderers.emplace_back(renderer);
    }
}

void BuildBoneTintColours() {
    GameObject& object = GameObject::Create("BoneRenderersColorHelper");
    // Kept inactive until the gradient is set, so the helper does not wake without it.
    object.SetActive(false);
    auto& helper = object.AddComponent<BoneRenderersColorHelper>();
    helper._gradient = Gradient({GradientColorKey(Color(1, 0.08f, 0.05f, 1), 0),
                                 GradientColorKey(Color(1, 0.45f, 0.1f, 1), 0.5f),
                                 GradientColorKey(Color(1, 0.9f, 0.35f, 1), 1)},
                                {GradientAlphaKey(0.8f, 0), GradientAlphaKey(0.25f, 1)});
    object.SetActive(true);
}

} // namespace content
