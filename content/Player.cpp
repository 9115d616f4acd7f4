#include "content/Player.h"

#include "character/CharacterController.h"
#include "character/CharacterInput.h"
#include "character/CharacterRagdollController.h"
#include "character/CurrentPlayerInstance.h"
#include "character/LegsController.h"
#include "character/PlayerTP.h"
#include "content/Layers.h"
#include "content/Level.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "health/Health.h"

#include <memory>

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// The camera arm's sphere cast: the level's solid geometry, never the player or its bones.
void UseLevelForCameraObstacles() {
    ThirdPersonFollow::SetDefaultObstacleQuery([](const Vector3& origin, const Vector3& direction,
                                                  float maxDistance, float radius, int layerMask,
                                                  const std::string&, float& distance) {
        RaycastHit hit;
        if (!Physics::SphereCast(origin, radius, direction, hit, maxDistance,
                                 layerMask & GroundLayers().value, QueryTriggerInteraction::Ignore))
            return false;
        distance = hit.distance;
        return true;
    });
}

LegsImplant& DefaultImplant(Transform& character) {
    GameObject& legs = GameObject::Create("DefaultLegs", &character);
    auto& implant = legs.AddComponent<LegsImplant>();
    implant.Speed = PlayerTuning::kSpeed;
    implant.StrafeSpeed = PlayerTuning::kStrafeSpeed;
    implant._JumpPower = PlayerTuning::kJumpPower;
    implant.HoverHeight = PlayerTuning::kHoverHeight;
    implant.HoverSpring = PlayerTuning::kHoverSpring;
    implant.HoverDamper = PlayerTuning::kHoverDamper;
    implant.TurnSpeedDegPerSec = PlayerTuning::kTurnSpeedDegPerSec;
    return implant;
}

// The hovering body: a capsule of 60 kg that cannot tip, slides along walls without
// friction and is drawn interpolated between physics steps.
CharacterController& BuildCharacter(Transform& rig) {
    const Vector3 start = LevelLayout::kSpawnPoints[0];
    GameObject& object = GameObject::Create(kCharacterName, &rig);
    object.SetLayer(kPlayerLayer);
    object.transform().SetPosition(start);

    auto& capsule = object.AddComponent<CapsuleCollider>();
    capsule.SetCenter(Vector3(0, 0.2f, 0));
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.3f);
    auto slippery = std::make_shared<PhysicMaterial>();
    slippery->name = "CharacterBody";
    slippery->dynamicFriction = slippery->staticFriction = 0;
    slippery->frictionCombine = PhysicMaterialCombine::Minimum;
    capsule.SetSharedMaterial(slippery);
    auto& body = object.AddComponent<Rigidbody>();
    body.SetMass(PlayerTuning::kMass);
    body.SetFreezeRotation(true);
    body.SetInterpolation(true);

    auto& slot = object.AddComponent<LegsController>();
    slot.Implant = Ref<LegsImplant>(&DefaultImplant(object.transform()));

    // The skin's feet sit on the ground while the capsule rests at its hover height.
    GameObject& holder = GameObject::Create("SkinHolder", &object.transform());
    holder.transform().SetLocalPosition(Vector3(0, -PlayerTuning::kRestHeight, 0));
    // What the cameras follow: over the shoulders, looking a little down.
    GameObject& aimCore = GameObject::Create("AimCore", &object.transform());
    aimCore.transform().SetLocalPosition(Vector3(0, 0.65f, 0));
    aimCore.transform().SetLocalRotation(Quaternion::Euler(12, 0, 0));

    auto& controller = object.AddComponent<CharacterController>();
    controller._legsController = Ref<LegsController>(&slot);
    controller._rigidbody = Ref<Rigidbody>(&body);
    controller._skinHolder = Ref<Transform>(&holder.transform());
    controller._aimCoreT = Ref<Transform>(&aimCore.transform());
    controller._groundLayers = GroundLayers();
    controller._triggerLayerMask = LayerMask::Layer(kRailLayer);
    controller._triggerRadius = 1.5f;

    object.AddComponent<CurrentPlayerInstance>();
    return controller;
}

// The real camera, made before the character so that its movement input is camera-relative
// from its first frame.
void BuildMainCamera() {
    GameObject& main = GameObject::Create("Main Camera");
    main.SetTag(Camera::kMainCameraTag);
    main.transform().SetPosition(LevelLayout::kSpawnPoints[0] + Vector3(0, 2, -4));
    auto& camera = main.AddComponent<Camera>();
    camera.SetFieldOfView(60);
    main.AddComponent<CameraBrain>();
}

// The follow camera behind the aim core.
void BuildFollowCamera(CharacterController& character) {
    GameObject& follow = GameObject::Create("FollowCamera");
    auto& virtualCamera = follow.AddComponent<VirtualCamera>();
    virtualCamera.SetFollow(character._aimCoreT.get());
    auto& arm = follow.AddComponent<ThirdPersonFollow>();
    arm.shoulderOffset = Vector3(0.45f, 0.2f, 0);
    arm.verticalArmLength = 0.3f;
    arm.cameraDistance = 4.2f;
    arm.damping = Vector3(0.1f, 0.3f, 0.2f);
    arm.avoidObstacles.enabled = true;
    arm.avoidObstacles.collisionFilter = GroundLayers().value;
}

} // namespace

GameObject& BuildPlayer() {
    UseLevelForCameraObstacles();
    BuildMainCamera();

    GameObject& rig = GameObject::Create(kPlayerRigName);
    rig.SetActive(false);
    auto& health = rig.AddComponent<Health>();
    health.HP = static_cast<int>(PlayerTuning::kHealth);

    CharacterController& character = BuildCharacter(rig.transform());

    // Follows the lying body while ragdolled; above the follow camera when on.
    GameObject& ragdollCameraObject = GameObject::Create("RagdollCamera", &rig.transform());
    auto& ragdollCamera = ragdollCameraObject.AddComponent<VirtualCamera>();
    ragdollCamera.SetPriority(20);
    auto& ragdollArm = ragdollCameraObject.AddComponent<ThirdPersonFollow>();
    ragdollArm.shoulderOffset = Vector3(0, 1.2f, 0);
    ragdollArm.cameraDistance = 5;
    ragdollCamera.SetEnabled(false);

    auto& ragdoll = rig.AddComponent<CharacterRagdollController>();
    ragdoll.Health = Ref<Health>(&health);
    ragdoll._characterController = Ref<CharacterController>(&character);
    ragdoll._mainBody = Ref<Rigidbody>(character.rigidbody());
    ragdoll._camera = Ref<VirtualCameraBase>(&ragdollCamera);
    character._ragdollController = Ref<RagdollController>(&ragdoll);

    auto& input = rig.AddComponent<CharacterInput>();
    input._characterController = Ref<CharacterController>(&character);
    input._ragdollController = Ref<RagdollController>(&ragdoll);

    auto& teleport = rig.AddComponent<PlayerTP>();
    teleport._controllerRB = Ref<Rigidbody>(character.rigidbody());

    BuildFollowCamera(character);
    rig.SetActive(true);
    return rig;
}

} // namespace content
