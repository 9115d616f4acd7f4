#include "content/Legs.h"

#include "character/equipment/DefaultLeg.h"
#include "character/equipment/FullMechanicLegs.h"
#include "character/equipment/JetLegs.h"
#include "character/equipment/LegsImplant.h"
#include "character/equipment/TransformMirror.h"
#include "content/Player.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// Every implant starts from the player's tuning; the ones that change how the character
// moves say so below. The hover height stays, so the skin's feet stay on the ground.
void Tune(LegsImplant& implant, float speed, float jump) {
    implant.Speed = speed;
    implant.StrafeSpeed = PlayerTuning::kStrafeSpeed * speed / PlayerTuning::kSpeed;
    implant._JumpPower = jump;
    implant.HoverHeight = PlayerTuning::kHoverHeight;
    implant.HoverSpring = PlayerTuning::kHoverSpring;
    implant.HoverDamper = PlayerTuning::kHoverDamper;
    implant.TurnSpeedDegPerSec = PlayerTuning::kTurnSpeedDegPerSec;
}

GameObject& Part(Transform& parent, PrimitiveType shape, std::string_view name, const Vector3& at,
                 const Vector3& scale, const MaterialPtr& material) {
    GameObject& part = CreatePrimitive(shape, name, &parent, material);
    part.transform().SetLocalPosition(at);
    part.transform().SetLocalScale(scale);
    return part;
}

void BuildDefaultLegs(GameObject& root) {
    Tune(root.AddComponent<DefaultLeg>(), PlayerTuning::kSpeed, PlayerTuning::kJumpPower);
}

// One jet per leg in place of it, hanging from the hip joint: a thruster with a glowing
// nozzle. The left copy is the right one mirrored.
void BuildJetLegs(GameObject& root) {
    auto& jets = root.AddComponent<JetLegs>();
    Tune(jets, 6.5f, 7.5f);
    jets.IsUsingFullLegs = false;
    auto metal = Material::Create(ShaderKind::Lit, Color(0.3f, 0.32f, 0.36f, 1));
    auto glow = Material::Create(ShaderKind::Unlit, Color(0.4f, 0.85f, 1.0f, 1));
    GameObject& thruster = Part(root.transform(), PrimitiveType::Cylinder, "Thruster",
                                Vector3(0.02f, -0.22f, 0), Vector3(0.16f, 0.24f, 0.16f), metal);
    Part(thruster.transform(), PrimitiveType::Sphere, "Nozzle", Vector3(0, -1.05f, 0),
         Vector3(0.8f, 0.25f, 0.8f), glow);
    auto& mirror = root.AddComponent<TransformMirror>();
    mirror._posTargetsT = {Ref<Transform>(&thruster.transform())};
    mirror._posMult = Vector3(-1, 1, 1);
}

// Both legs in one piece on the hips: armoured shins and feet over the skin's legs, and a
// backpack placed on the spine.
void BuildMechLegs(GameObject& root) {
    auto& legs = root.AddComponent<FullMechanicLegs>();
    Tune(legs, 4.2f, 5.5f);
    legs.IsUsingFullLegs = true;
    legs._backpackTemplate = Template::Find("MechBackpack");
    auto armour = Material::Create(ShaderKind::Lit, Color(0.45f, 0.42f, 0.36f, 1));
    for (float side : {-1.0f, 1.0f}) {
        Part(root.transform(), PrimitiveType::Cube, "Thigh", Vector3(0.11f * side, -0.25f, 0.02f),
             Vector3(0.17f, 0.4f, 0.2f), armour);
        Part(root.transform(), PrimitiveType::Cube, "Shin", Vector3(0.11f * side, -0.66f, 0.02f),
             Vector3(0.15f, 0.42f, 0.18f), armour);
        Part(root.transform(), PrimitiveType::Cube, "Foot", Vector3(0.11f * side, -0.9f, 0.08f),
             Vector3(0.16f, 0.08f, 0.3f), armour);
    }
}

void BuildBackpack(GameObject& root) {
    auto armour = Material::Create(ShaderKind::Lit, Color(0.45f, 0.42f, 0.36f, 1));
    Part(root.transform(), PrimitiveType::Cube, "Pack", Vector3(0, 0.15f, -0.2f), Vector3(0.34f, 0.4f, 0.18f),
         armour);
}

} // namespace

void RegisterLegs() {
    Template::Register("MechBackpack", BuildBackpack);
    Template::Register(kDefaultLegs.templateName, BuildDefaultLegs);
    Template::Register(kJetLegs.templateName, BuildJetLegs);
    Template::Register(kMechLegs.templateName, BuildMechLegs);
}

} // namespace content
