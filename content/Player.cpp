#include "content/Player.h"

#include "character/AimCameraRig.h"
#include "character/CameraLookPoint.h"
#include "character/CharRenderersController.h"
#include "character/CharacterController.h"
#include "character/CharacterInput.h"
#include "character/CharacterRagdollController.h"
#include "character/CharacterReferencesHolder.h"
#include "character/CurrentPlayerInstance.h"
#include "character/DefaultLeg.h"
#include "character/LegsController.h"
#include "character/PlayerAimController.h"
#include "character/PlayerDamage.h"
#include "character/PlayerDeath.h"
#include "character/PlayerTP.h"
#include "character/SetBodyToCamera.h"
#include "character/ToggleCharacterController.h"
#include "content/CameraLook.h"
#include "content/Layers.h"
#include "content/Level.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/PositionComposer.h"
#include "engine/camera/ThirdPersonAim.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "foundation/AimTargetNoLock.h"
#include "health/Health.h"
#include "world/building/AimTarget.h"

#include <memory>

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// The ragdoll's camera looks at the lying body from behind and above, along the view the
// player had when the body fell, so the picture does not swing round.
class RagdollCameraAim : public Component {
public:
    void OnEnable() override {
        Camera* main = Camera::main();
        const float yaw = main ? main->transform().eulerAngles().y : transform().eulerAngles().y;
        transform().SetRotation(Quaternion::Euler(35, yaw, 0));
    }
};

// The damage flash follows the skin worn: its renderers and the material they go back to.
class DamageFlashFollowsSkin : public Component {
public:
    Ref<PlayerDamage> damage;
    Ref<CharacterController> character;
    void Awake() override {
        if (CharacterController* c = character.get()) {
            _skinChanged = Subscription(
                c->OnSkinChanged,
                c->OnSkinChanged.Add(this, [this](CharacterReferencesHolder& holder) { Follow(holder); }), c);
        }
    }

private:
    void Follow(CharacterReferencesHolder& holder) {
        PlayerDamage* flash = damage.get();
        CharRenderersController* slots = holder.CharRenderersController.get();
        if (!flash || !slots) return;
        flash->_renderers.clear();
        for (const Ref<SkinnedMeshRenderer>& renderer : slots->_baseRenderers) {
            if (!renderer) continue;
            flash->_renderers.emplace_back(renderer.get());
            flash->_defaultMaterial = renderer->sharedMaterial();
        }
    }
    Subscription _skinChanged;
};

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

// The hovering body: a capsule of 60 kg that cannot tip, slides along walls without
// friction and is drawn interpolated between physics steps.
CharacterController& BuildCharacter(Transform& rig) {
    const Vector3 start = LevelLayout::kSpawnPoints[0];
    GameObject& object = GameObject::Create(kCharacterName, &rig);
    object.SetLayer(kPlayerLayer);
    object.SetTag(kPlayerTag);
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
    // What the cameras follow: the look axes turn it, over the shoulders.
    GameObject& aimCore = GameObject::Create("AimCore", &object.transform());
    aimCore.transform().SetLocalPosition(Vector3(0, 0.65f, 0));

    auto& controller = object.AddComponent<CharacterController>();
    controller._legsController = Ref<LegsController>(&slot);
    controller._rigidbody = Ref<Rigidbody>(&body);
    controller._skinHolder = Ref<Transform>(&holder.transform());
    controller._aimCoreT = Ref<Transform>(&aimCore.transform());
    controller._groundLayers = GroundLayers();
    controller._triggerLayerMask = LayerMask::Layer(kRailLayer);
    controller._triggerRadius = 1.5f;

    auto& aim = aimCore.AddComponent<PlayerAimController>();
    aim._characterController = Ref<CharacterThirdPerson>(&controller);
    // A little down from straight ahead: the body in the lower middle of the view.
    aim.VerticalLook.center = aim.VerticalLook.value = 10;
    // The look axes of the aim core below, fed from the Mouse action.
    object.AddComponent<InputAxisController>();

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

FeedbackPlayer& Feedback(Transform& parent, const char* name) {
    return GameObject::Create(name, &parent).AddComponent<FeedbackPlayer>();
}

} // namespace

GameObject& BuildPlayer() {
    PlayerAimController::InstallDefaultLookInput();
    Camera& camera = BuildMainCamera();

    GameObject& rig = GameObject::Create(kPlayerRigName);
    rig.SetActive(false);
    auto& health = rig.AddComponent<Health>();
    health.HP = static_cast<int>(PlayerTuning::kHealth);

    CharacterController& character = BuildCharacter(rig.transform());

    // Looks at the lying body while ragdolled; above the aim rig while on.
    GameObject& ragdollCameraObject = GameObject::Create("RagdollCamera", &rig.transform());
    auto& ragdollCamera = ragdollCameraObject.AddComponent<VirtualCamera>();
    ragdollCamera.SetPriority(20);
    ragdollCameraObject.AddComponent<RagdollCameraAim>();
    auto& ragdollFraming = ragdollCameraObject.AddComponent<PositionComposer>();
    ragdollFraming.cameraDistance = 6;
    ragdollFraming.damping = Vector3(0.3f, 0.3f, 0.3f);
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

    auto& death = rig.AddComponent<PlayerDeath>();
    death._health = Ref<Health>(&health);
    death._ragdollController = Ref<CharacterRagdollController>(&ragdoll);
    death._characterController = Ref<CharacterController>(&character);
    death._deathPlayer = Ref<FeedbackPlayer>(&Feedback(rig.transform(), "DeathFeedback"));
    death._resurrectPlayer = Ref<FeedbackPlayer>(&Feedback(rig.transform(), "ResurrectFeedback"));

    auto& damage = rig.AddComponent<PlayerDamage>();
    damage._health = Ref<Health>(&health);
    damage._damagedMaterial = Material::Create(ShaderKind::Lit, Color(1, 0.1f, 0.1f, 1));
    auto& flashFollows = rig.AddComponent<DamageFlashFollowsSkin>();
    flashFollows.damage = Ref<PlayerDamage>(&damage);
    flashFollows.character = Ref<CharacterController>(&character);

    VirtualCameraBase& cameras = BuildCameraRig(character);
    FitCamerasToBody(camera, cameras, character, rig.transform());
    BuildLookPoint(camera);

    auto& handOver = rig.AddComponent<ToggleCharacterController>();
    handOver._userController = Ref<CharacterInput>(&input);
    handOver._charInput = Ref<CharacterInput>(&input);
    handOver._charRigidbody = Ref<Rigidbody>(character.rigidbody());
    handOver._playerTP = Ref<PlayerTP>(&teleport);
    handOver._vCam = Ref<VirtualCameraBase>(&cameras);

    rig.SetActive(true);
    return rig;
}

} // namespace content
