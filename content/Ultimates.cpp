#include "content/Ultimates.h"

#include "character/player/CharacterController.h"
#include "content/HumanoidClips.h"
#include "content/Layers.h"
#include "content/Skins.h"
#include "content/UiParts.h"
#include "content/Weapons.h"
#include "engine/core/GameObject.h"
#include "engine/ik/Puppet.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "weapons/ultimates/CharacterUltimateController.h"
#include "weapons/ultimates/GreenSawUltimate.h"
#include "weapons/ultimates/TimeUltimate.h"
#include "weapons/ultimates/UltimateButton.h"
#include "world/triggers/TriggerCharacterDistanceCheck.h"

namespace content {

using namespace engine;
using namespace Korvane;

namespace {
void BuildTimeShrine(GameObject& rig);
}

void AddUltimates(GameObject& rig, CharacterController& character) {
    auto& controller = rig.AddComponent<CharacterUltimateController>();
    controller.ActivateDeactivateWith = Ref<Component>(&character);
    controller._characterController = Ref<CharacterController>(&character);
    controller._activeRagdoll = Ref<Puppet>(rig.GetComponentInChildren<Puppet>(true));
    controller._activateOnAwake = true;

    // The blasts go off 2 m ahead of the body and push along its facing.
    GameObject& point = GameObject::Create("GreenSawPoint", &character.transform());
    point.transform().SetLocalPosition(Vector3(0, 0.5f, 2));
    auto& saw = rig.AddComponent<GreenSawUltimate>();
    saw._damagePoint = Ref<Transform>(&point.transform());
    saw._damageRadius = UltimatesLayout::kSawRadius;
    saw._layerMask = WeaponLayers().value;
    saw._impulse = 12;
    saw.ActivateDeactivateWith = Ref<Component>(&character);
    // The body stands braced through the three blasts: the idle, slowed to last past the third.
    // The mixer's states point at their clip without owning it, and the mixer may outlive the
    // saw at teardown: the clip is made once and kept for the run.
    static const ClipPtr clip = MakeHumanoidClips(kDefaultSkin.height).idle;
    saw._ultAnim = ClipTransition(clip, 0.2f);
    saw._ultAnim.speed = 0.45f;
    BuildTimeShrine(rig);
}

namespace {
void BuildTimeShrine(GameObject& rig) {
    MaterialPtr glow = Material::Create(ShaderKind::Unlit, Color(0.45f, 0.35f, 1, 1));
    GameObject& shrine = CreatePrimitive(PrimitiveType::Cylinder, "TimeShrine", nullptr, glow);
    shrine.SetActive(false);
    shrine.transform().SetPosition(UltimatesLayout::kTimeShrine + Vector3(0, 0.03f, 0));
    const float width = UltimatesLayout::kTimeShrineRadius * 2;
    shrine.transform().SetLocalScale(Vector3(width, 0.03f, width));
    auto& pad = shrine.AddComponent<TriggerCharacterDistanceCheck>();
    pad._targetDistanceQuad = UltimatesLayout::kTimeShrineRadius * UltimatesLayout::kTimeShrineRadius;
    // On the player's controller, which its Setup looks for above it; the shrine is its source.
    GameObject& holder = GameObject::Create("TimeUltimate", &rig.transform());
    auto& time = holder.AddComponent<TimeUltimate>();
    time._timeStopDuration = UltimatesLayout::kTimeStopSeconds;
    time.ActivateDeactivateWith = Ref<Component>(&pad);
    shrine.SetActive(true);
}
} // namespace

void BuildUltimateButton(Transform& hud) {
    GameObject& object = ui::Box("UltimateButton", hud, Vector2(1, 0), Vector2(-24, 120), Vector2(86, 86));
    object.SetActive(false);
    ui::Paint(object, Color(0.2f, 0.85f, 0.35f, 0.85f));
    GameObject& caption = CreateUIObject("Caption", &object.transform());
    ui::Stretch(caption);
    ui::Write(caption, "ULT\nQ", 18);
    object.AddComponent<UltimateButton>();
    object.SetActive(true);
}

} // namespace content
