#include "content/Player.h"

#include "character/camera/AimCameraRig.h"
#include "character/camera/CameraLookPoint.h"
#include "character/player/CharacterController.h"
#include "character/player/CharacterInput.h"
#include "character/locomotion/CharacterRagdollController.h"
#include "character/player/CurrentPlayerInstance.h"
#include "character/player/DamageFlashFollowsSkin.h"
#include "character/equipment/DefaultLeg.h"
#include "character/equipment/LegsController.h"
#include "character/animation/PlayerAimController.h"
#include "character/player/PlayerDamage.h"
#include "character/player/PlayerDeath.h"
#include "character/player/PlayerFallPuppet.h"
#include "character/player/PlayerTP.h"
#include "character/camera/RagdollCameraAim.h"
#include "character/animation/RagdollFallBehaviour.h"
#include "character/camera/SetBodyToCamera.h"
#include "character/player/ToggleCharacterController.h"
#include "content/BoneTint.h"
#include "content/GameSounds.h"
#include "content/HumanoidClips.h"
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "content/CameraLook.h"
#include "content/Layers.h"
#include "content/Level.h"
#include "content/Skins.h"
#include "content/Ultimates.h"
#include "content/Weapons.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/PositionComposer.h"
#include "engine/camera/ThirdPersonAim.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ik/Puppet.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "foundation/camera/AimTargetNoLock.h"
#include "health/HealthWithArmor.h"
#include "world/building/AimTarget.h"

#include <memory>

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// The default implant: the numbers the locomotion reads while no other implant is fitted.
LegsImplant& DefaultImplant(Transform& character) {
    GameObject& legs = GameObject::Create("DefaultLegs", &character);
    auto& implant = legs.AddComponent<DefaultLeg>();
    implant.Speed = PlayerTuning::kSpeed;
    implant.StrafeSpeed = PlayerTuning::kStrafeSpeed;
    implant._JumpPower = PlayerTuning::kJumpPower;
    implant.HoverHeight = PlayerTuning::kHoverHeight;
    implant.HoverSpring = PlayerTuning::kHoverSpring;
    implant.HoverDamper = PlayerTuning::kHoverDamper;
    implant.TurnSpeedDegPerSec = PlayerTuning::kTurnSpeedDegPerSec;
    return implant;
}

// The capsule's shape: 1.3 m tall, 0.3 m wide, a little above the body's origin.
void ShapeCapsule(CapsuleCollider& capsule) {
    capsule.SetCenter(Vector3(0, 0.2f, 0));
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.3f);
}

// The hovering body: a capsule of 60 kg that cannot tip, slides along walls without
// friction and is drawn interpolated between physics steps; while the locomotion is
// disabled (the body lies, or someone else drives) a second capsule with ordinary friction
// takes over, so the parked body does not skate.
Rigidbody& BuildBody(GameObject& object, Collider*& hardCollider) {
    auto& capsule = object.AddComponent<CapsuleCollider>();
    ShapeCapsule(capsule);
    auto slippery = std::make_shared<PhysicMaterial>();
    slippery->name = "CharacterBody";
    slippery->dynamicFriction = slippery->staticFriction = 0;
    slippery->frictionCombine = PhysicMaterialCombine::Minimum;
    capsule.SetSharedMaterial(slippery);

    auto& hard = object.AddComponent<CapsuleCollider>();
    ShapeCapsule(hard);
    // Down to the feet: parked on it (lying, getting up) the body stays at the height it
    // hovers at, with the skin's feet on the ground. The hovering capsule's half a metre
    // less would sink the get-up's legs into the floor.
    const float top = hard.center().y + hard.height() / 2;
    hard.SetHeight(top + PlayerTuning::kRestHeight);
    hard.SetCenter(Vector3(0, (top - PlayerTuning::kRestHeight) / 2, 0));
    auto grippy = std::make_shared<PhysicMaterial>();
    grippy->name = "CharacterHardBody";
    hard.SetSharedMaterial(grippy);
    hard.SetEnabled(false);
    hardCollider = &hard;

    auto& body = object.AddComponent<Rigidbody>();
    body.SetMass(PlayerTuning::kMass);
    body.SetFreezeRotation(true);
    body.SetInterpolation(true);
    return body;
}

// The locomotion: its legs slot, body, skin holder (the skin's feet on the ground while the
// capsule rests at its hover height) and aim core (what the cameras follow).
CharacterController& BuildLocomotion(GameObject& object, Rigidbody& body, Collider& hardCollider) {
    auto& slot = object.AddComponent<LegsController>();
    slot.Implant = Ref<LegsImplant>(&DefaultImplant(object.transform()));

    GameObject& holder = GameObject::Create("SkinHolder", &object.transform());
    holder.transform().SetLocalPosition(Vector3(0, -PlayerTuning::kRestHeight, 0));
    GameObject& aimCore = GameObject::Create("AimCore", &object.transform());
    aimCore.transform().SetLocalPosition(Vector3(0, 0.65f, 0));

    auto& controller = object.AddComponent<CharacterController>();
    controller._legsController = Ref<LegsController>(&slot);
    controller._rigidbody = Ref<Rigidbody>(&body);
    controller._hardCollider = Ref<Collider>(&hardCollider);
    controller._skinHolder = Ref<Transform>(&holder.transform());
    controller._aimCoreT = Ref<Transform>(&aimCore.transform());
    controller._groundLayers = GroundLayers();
    controller._triggerLayerMask = LayerMask::Layer(kRailLayer);
    controller._triggerRadius = 1.5f;
    return controller;
}

// The look axes of the aim core, fed from the Mouse action.
void BuildAim(GameObject& object, CharacterController& controller) {
    auto& aim = controller._aimCoreT->gameObject().AddComponent<PlayerAimController>();
    aim._characterController = Ref<CharacterThirdPerson>(&controller);
    // A little down from straight ahead: the body in the lower middle of the view.
    aim.VerticalLook.center = aim.VerticalLook.value = 10;
    object.AddComponent<InputAxisController>();
}

CharacterController& BuildCharacter(Transform& rig) {
    GameObject& object = GameObject::Create(kCharacterName, &rig);
    object.SetLayer(kPlayerLayer);
    object.SetTag(kPlayerTag);
    object.transform().SetPosition(LevelLayout::kSpawnPoints[0]);

    Collider* hardCollider = nullptr;
    Rigidbody& body = BuildBody(object, hardCollider);
    CharacterController& controller = BuildLocomotion(object, body, *hardCollider);
    BuildAim(object, controller);
    object.AddComponent<CurrentPlayerInstance>();
    object.AddComponent<SetBodyToCamera>();
    return controller;
}

// The real camera, made before the character so that its movement input is camera-relative
// from its first frame; the look point casts the view ray through its centre.
Camera& BuildMainCamera() {
    GameObject& main = GameObject::Create("Main Camera");
    main.SetTag(Camera::kMainCameraTag);
    main.transform().SetPosition(LevelLayout::kSpawnPoints[0] + Vector3(0, 2, -4));
    auto& camera = main.AddComponent<Camera>();
    camera.SetFieldOfView(60);
    main.AddComponent<CameraBrain>().defaultBlend = CameraBlendDefinition{BlendStyle::EaseInOut, 0.6f};
    return camera;
}

// The points weapon aiming and the grab hand turn towards, moved by the look point.
void BuildLookPoint(Camera& camera) {
    GameObject& aimTarget = GameObject::Create("AimTarget");
    aimTarget.AddComponent<BuildingSystem::AimTarget>();
    GameObject& noLock = GameObject::Create("AimTargetNoLock");
    noLock.AddComponent<AimTargetNoLock>();
    auto& look = camera.gameObject().AddComponent<CameraLookPoint>();
    look._camera = Ref<Camera>(&camera);
    look._targetObject = Ref<Transform>(&aimTarget.transform());
    look._targetObjectNoLock = Ref<Transform>(&noLock.transform());
    look._layerMask = GroundLayers();
}

// The aim rig: a free camera over the right shoulder, and a closer aim camera that keeps
// its aim point through the noise, chosen by the rig's "Aim" axis.
VirtualCameraBase& BuildCameraRig(CharacterController& character) {
    GameObject& object = GameObject::Create("CameraRig");
    object.SetActive(false);
    auto& rig = object.AddComponent<AimCameraRig>();
    rig.SetFollow(character._aimCoreT.get());
    auto child = [&](const char* name, float distance, const Vector3& shoulder, bool aims) {
        GameObject& camera = GameObject::Create(name, &object.transform());
        camera.AddComponent<VirtualCamera>();
        auto& arm = camera.AddComponent<ThirdPersonFollow>();
        arm.shoulderOffset = shoulder;
        arm.verticalArmLength = 0.3f;
        arm.cameraDistance = distance;
        arm.damping = Vector3(0.1f, 0.3f, 0.2f);
        arm.avoidObstacles.enabled = true;
        arm.avoidObstacles.collisionFilter = GroundLayers().value;
        arm.avoidObstacles.ignoreTag = kPlayerTag;
        if (aims) camera.AddComponent<ThirdPersonAim>().noiseCancellation = true;
    };
    child("FreeCamera", 4.2f, Vector3(0.45f, 0.2f, 0), false);
    child("AimCamera", 2.2f, Vector3(0.6f, 0.15f, 0), true);
    object.AddComponent<InputAxisController>();
    object.SetActive(true);
    return rig;
}

// The hit points, with an armor that armor skins raise (none until one is worn).
HealthWithArmor& BuildHealth(GameObject& rig) {
    auto& armor = rig.AddComponent<Armor>();
    armor.MaxValue = 0;
    auto& health = rig.AddComponent<HealthWithArmor>();
    health.HP = static_cast<int>(PlayerTuning::kHealth);
    health._armor = Ref<Armor>(&armor);
    return health;
}

// The ragdoll and the camera that looks at the lying body (above the aim rig while on).
CharacterRagdollController& BuildRagdoll(GameObject& rig, Health& health, CharacterController& character) {
    GameObject& cameraObject = GameObject::Create("RagdollCamera", &rig.transform());
    auto& camera = cameraObject.AddComponent<VirtualCamera>();
    camera.SetPriority(20);
    cameraObject.AddComponent<RagdollCameraAim>();
    auto& framing = cameraObject.AddComponent<PositionComposer>();
    framing.cameraDistance = 6;
    framing.damping = Vector3(0.3f, 0.3f, 0.3f);
    camera.SetEnabled(false);

    auto& ragdoll = rig.AddComponent<CharacterRagdollController>();
    ragdoll.Health = Ref<Health>(&health);
    ragdoll._characterController = Ref<CharacterController>(&character);
    ragdoll._mainBody = Ref<Rigidbody>(character.rigidbody());
    ragdoll._camera = Ref<VirtualCameraBase>(&camera);
    character._ragdollController = Ref<RagdollController>(&ragdoll);
    return ragdoll;
}

FeedbackPlayer& Feedback(Transform& parent, const char* name) {
    return GameObject::Create(name, &parent).AddComponent<FeedbackPlayer>();
}

// The respawn after each death, heard and seen as it goes down and comes back.
void BuildDeath(GameObject& rig, Health& health, CharacterRagdollController& ragdoll,
                CharacterController& character) {
    auto& death = rig.AddComponent<PlayerDeath>();
    death._health = Ref<Health>(&health);
    death._ragdollController = Ref<CharacterRagdollController>(&ragdoll);
    death._characterController = Ref<CharacterController>(&character);
    // On the rig, which stays active whatever the character does (it hides in a vehicle).
    FeedbackPlayer& down = Feedback(rig.transform(), "DeathFeedback");
    FillDeath(down);
    FeedbackPlayer& up = Feedback(rig.transform(), "ResurrectFeedback");
    FillResurrect(up);
    death._deathPlayer = Ref<FeedbackPlayer>(&down);
    death._resurrectPlayer = Ref<FeedbackPlayer>(&up);
}

// The red flash of a survived hit, on whichever skin is worn.
void BuildDamageFlash(GameObject& rig, Health& health, CharacterController& character) {
    auto& damage = rig.AddComponent<PlayerDamage>();
    damage._health = Ref<Health>(&health);
    damage._damagedMaterial = Material::Create(ShaderKind::Lit, Color(1, 0.1f, 0.1f, 1));
    auto& follows = rig.AddComponent<DamageFlashFollowsSkin>();
    follows.damage = Ref<PlayerDamage>(&damage);
    follows.character = Ref<CharacterController>(&character);
}

// The fall: a puppet that watches the worn skin's hips and plays the fall on the body
// animation while the character drops, until it lands or goes limp from it.
void BuildFall(GameObject& rig, CharacterController& character) {
    GameObject& object = GameObject::Create("FallPuppet", &rig.transform());
    object.SetActive(false); // started by the first skin
    auto& puppet = object.AddComponent<Puppet>();
    auto& standing = object.AddComponent<PuppetBehaviour>();
    standing.behaviourName = "Standing";
    auto& fall = GameObject::Create("Fall", &object.transform()).AddComponent<RagdollFallBehaviour>();
    fall.behaviourName = "Fall";
    fall.raycastLayers = GroundLayers();
    fall._fallMixer = MakeHumanoidClips(kDefaultSkin.height).fallMixer;

    auto& link = rig.AddComponent<PlayerFallPuppet>();
    link.puppet = Ref<Puppet>(&puppet);
    link.fall = Ref<RagdollFallBehaviour>(&fall);
    link.standing = Ref<PuppetBehaviour>(&standing);
    link.character = Ref<CharacterController>(&character);
}

// Who drives: the player's input, handed over to a seat or a vehicle and back.
void BuildHandOver(GameObject& rig, CharacterInput& input, CharacterController& character, PlayerTP& teleport,
                   VirtualCameraBase& cameras) {
    auto& handOver = rig.AddComponent<ToggleCharacterController>();
    handOver._userController = Ref<CharacterInput>(&input);
    handOver._charInput = Ref<CharacterInput>(&input);
    handOver._charRigidbody = Ref<Rigidbody>(character.rigidbody());
    handOver._playerTP = Ref<PlayerTP>(&teleport);
    handOver._vCam = Ref<VirtualCameraBase>(&cameras);
}

} // namespace

GameObject& BuildPlayer() {
    PlayerAimController::InstallDefaultLookInput();
    Camera& camera = BuildMainCamera();
    BuildAudioHub();
    BuildBoneTintColours();

    GameObject& rig = GameObject::Create(kPlayerRigName);
    rig.SetActive(false);
    HealthWithArmor& health = BuildHealth(rig);
    CharacterController& character = BuildCharacter(rig.transform());
    // Where the bots aim: the body itself (the rig the hit points sit on never moves).
    health.Center = Ref<Transform>(&character.transform());
    CharacterRagdollController& ragdoll = BuildRagdoll(rig, health, character);

    auto& input = rig.AddComponent<CharacterInput>();
    input._characterController = Ref<CharacterController>(&character);
    input._ragdollController = Ref<RagdollController>(&ragdoll);

    AddWeaponSlot(rig, health, character);

    auto& teleport = rig.AddComponent<PlayerTP>();
    teleport._controllerRB = Ref<Rigidbody>(character.rigidbody());

    BuildDeath(rig, health, ragdoll, character);
    BuildDamageFlash(rig, health, character);
    BuildFall(rig, character);
    AddUltimates(rig, character);
    VirtualCameraBase& cameras = BuildCameraRig(character);
    FitCamerasToBody(camera, cameras, character, rig.transform());
    BuildLookPoint(camera);
    BuildHandOver(rig, input, character, teleport, cameras);

    rig.SetActive(true);
    return rig;
}

} // namespace content
