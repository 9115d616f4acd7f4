#include "content/Skins.h"

#include "character/equipment/CharRenderersController.h"
#include "character/animation/CharacterAnimation.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/animation/FootfallStepFeedback.h"
#include "character/equipment/Skin.h"
#include "character/animation/WeaponAnimationSystem.h"
#include "content/BoneTint.h"
#include "content/GameSounds.h"
#include "content/Humanoid.h"
#include "content/HumanoidClips.h"
#include "content/Layers.h"
#include "content/Player.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/BipedIK.h"
#include "engine/ik/FootGrounding.h"
#include "engine/ik/LookAtIK.h"
#include "engine/ik/Recoil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "health/RagdollPart.h"

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

using B = HumanoidBone;

// Hit points per unit of impulse when a bone strikes something hard.
constexpr float kBoneImpactDamage = 0.05f;

// The skin's IK rig, all at rest until something drives it: aim chains for the spine and both
// arms and the head's look-at (the aim layer's), a recoil kick on each hand through the body
// IK, and foot grounding on the level's solid layers.
struct IKRig {
    AimIK* spine = nullptr;
    AimIK* rightHand = nullptr;
    AimIK* leftHand = nullptr;
    LookAtIK* look = nullptr;
    Recoil* recoilRight = nullptr;
    Recoil* recoilLeft = nullptr;
    FootGrounding* feet = nullptr;
};

IKRig BuildIKRig(GameObject& root, const Humanoid& h, BipedIK& bodyIK) {
    IKRig rig;
    auto child = [&](const char* name) -> GameObject& { return GameObject::Create(name, &root.transform()); };
    auto aim = [&](const char* name, std::initializer_list<Transform*> chain, Transform* end) {
        auto& solver = child(name).AddComponent<AimIK>();
        solver.SetChain(chain);
        solver.SetAimTransform(end);
        solver.weight = 0;
        return &solver;
    };
    rig.spine = aim(kSpineAimName, {h.bone(B::Spine), h.bone(B::Chest)}, h.bone(B::Chest));
    rig.rightHand = aim(kRightHandAimName, {h.bone(B::Chest), h.bone(B::RightArm)}, h.bone(B::RightHand));
    rig.leftHand = aim(kLeftHandAimName, {h.bone(B::Chest), h.bone(B::LeftArm)}, h.bone(B::LeftHand));
    rig.look = &child(kLookAtName).AddComponent<LookAtIK>();
    rig.look->SetBones({h.bone(B::Spine), h.bone(B::Chest)}, h.bone(B::Head));
    rig.look->weight = 0;
    for (BipedEffector hand : {BipedEffector::RightHand, BipedEffector::LeftHand}) {
        auto& recoil =
            child(hand == BipedEffector::RightHand ? "RecoilRight" : "RecoilLeft").AddComponent<Recoil>();
        recoil.SetIK(&bodyIK);
        recoil.effector = hand;
        (hand == BipedEffector::RightHand ? rig.recoilRight : rig.recoilLeft) = &recoil;
    }
    rig.feet = &child(kFootGroundingName).AddComponent<FootGrounding>();
    rig.feet->SetLegs({{Ref<Transform>(h.bone(B::LeftThigh)), Ref<Transform>(h.bone(B::LeftShin)),
                        Ref<Transform>(h.bone(B::LeftFoot))},
                       {Ref<Transform>(h.bone(B::RightThigh)), Ref<Transform>(h.bone(B::RightShin)),
                        Ref<Transform>(h.bone(B::RightFoot))}});
    rig.feet->pelvis = Ref<Transform>(h.bone(B::Hips));
    rig.feet->layers = GroundLayers().value;
    rig.feet->maxStep = 0.35f;
    return rig;
}

// The body animation's clips and mixers, made for the skin's height.
void FillClips(CharacterAnimation& animation, const HumanoidClips& clips) {
    animation._onGroundMixer = clips.onGround;
    animation._onGroundMixerVelocity = PlayerTuning::kSpeed;
    animation._onGroundStrafeMixer = clips.strafe;
    animation._onGroundStrafeMixerVelocity = PlayerTuning::kStrafeSpeed;
    animation._jumpStart = clips.jumpStartTransition;
    animation._flipStart = clips.flipTransition;
    animation._jumpLoop = clips.jumpLoop;
    animation._jumpEnd = clips.jumpEndTransition;
    animation._airbornEnd = clips.airborneEndTransition;
    animation._getUpProne = clips.getUpProneTransition;
    animation._getUpSupine = clips.getUpSupineTransition;
}

FeedbackPlayer& FeedbackObject(GameObject& skin, std::string_view name) {
    GameObject& object = GameObject::Create(name, &skin.transform());
    return object.AddComponent<FeedbackPlayer>();
}

// One skin: the humanoid in the look's colour and height, its ragdoll bones on the bone layer,
// its renderer slots, body animation, body IK and step feedback, and the record of all of it
// that the character's parts attach to.
void BuildSkin(GameObject& root, const SkinLook& look) {
    auto& skin = root.AddComponent<Skin>();

    HumanoidOptions options;
    options.height = look.height;
    options.material = Material::Create(ShaderKind::Lit, look.colour);
    options.ragdollLayer = kBoneLayer;
    options.mass = 70;
    Humanoid humanoid = BuildHumanoid(root, options);
    skin._hips = Ref<GameObject>(&humanoid.bone(B::Hips)->gameObject());

    auto& holder = root.AddComponent<CharacterReferencesHolder>();
    for (const HumanoidRagdollBone& bone : humanoid.ragdoll) {
        auto& part = bone.body->gameObject().AddComponent<RagdollPart>();
        part._rigidbody = Ref<Rigidbody>(bone.body);
        part._collider = Ref<Collider>(bone.collider);
        part._defaultLayer = kBoneLayer;
        // A bad fall hurts (a few points per bone that strikes) without killing outright.
        part._damageMultiplier = kBoneImpactDamage;
        holder.RagdollParts.emplace_back(&part);
    }
    holder.Hips = Ref<Rigidbody>(humanoid.body(B::Hips));
    holder.Root = Ref<Transform>(humanoid.root);
    holder.Spine = Ref<Transform>(humanoid.bone(B::Spine));
    holder.RightLeg = Ref<Transform>(humanoid.bone(B::RightThigh));
    holder.LeftLeg = Ref<Transform>(humanoid.bone(B::LeftThigh));

    auto& renderers = root.AddComponent<CharRenderersController>();
    for (int part = 0; part < kHumanoidPartCount; ++part)
        renderers._baseRenderers[static_cast<size_t>(part)] =
            Ref<SkinnedMeshRenderer>(humanoid.part(static_cast<HumanoidPart>(part)));
    holder.CharRenderersController = Ref<CharRenderersController>(&renderers);

    // The body IK rests at weight 0 until something drives its effectors.
    auto& bodyIK = root.AddComponent<BipedIK>();
    bodyIK.SetReferences(HumanoidBipedReferences(humanoid));
    bodyIK.weight = 0;
    holder.BodyIK = Ref<BipedIK>(&bodyIK);
    IKRig ik = BuildIKRig(root, humanoid, bodyIK);

    // The body animation: disabled on the template, switched on by the character it joins.
    auto& animation = root.AddComponent<CharacterAnimation>();
    animation.AnimationMixer = Ref<AnimationPlayer>(humanoid.player);
    animation._bodyIK = Ref<BipedIK>(&bodyIK);
    FillClips(animation, MakeHumanoidClips(look.height));
    animation._jumpPlayer = Ref<FeedbackPlayer>(&FeedbackObject(root, "JumpFeedback"));
    animation._fallPlayer = Ref<FeedbackPlayer>(&FeedbackObject(root, "FallFeedback"));
    animation._landPlayer = Ref<FeedbackPlayer>(&FeedbackObject(root, "LandFeedback"));
    animation.SetEnabled(false);
    holder.CharacterAnimation = Ref<CharacterAnimation>(&animation);

    // The aim layer: weapons hang from holders in the hands and turn the body with the aims.
    auto& weapons = root.AddComponent<WeaponAnimationSystem>();
    weapons.AnimationMixer = Ref<AnimationPlayer>(humanoid.player);
    weapons.WeaponHolderRight =
        Ref<Transform>(&GameObject::Create("WeaponHolderRight", humanoid.bone(B::RightHand)).transform());
    weapons.WeaponHolderLeft =
        Ref<Transform>(&GameObject::Create("WeaponHolderLeft", humanoid.bone(B::LeftHand)).transform());
    weapons.SpineIkAim = Ref<AimIK>(ik.spine);
    weapons.RightIkAim = Ref<AimIK>(ik.rightHand);
    weapons.LeftIkAim = Ref<AimIK>(ik.leftHand);
    weapons._lookAt = Ref<LookAtIK>(ik.look);
    weapons._recoil = Ref<Recoil>(ik.recoilRight);
    weapons._recoil2 = Ref<Recoil>(ik.recoilLeft);
    weapons._bodyIK = Ref<BipedIK>(&bodyIK);
    weapons.SetEnabled(false);
    holder.WeaponAnimationSystem = Ref<WeaponAnimationSystem>(&weapons);

    auto& steps = root.AddComponent<FootfallStepFeedback>();
    steps._animationMixer = Ref<AnimationPlayer>(humanoid.player);
    steps._walkPlayer = Ref<FeedbackPlayer>(&FeedbackObject(root, "WalkStepFeedback"));
    steps._runPlayer = Ref<FeedbackPlayer>(&FeedbackObject(root, "RunStepFeedback"));
    FillSkinFeedback(animation, steps);
    AddBoneTintShells(holder.RagdollParts);
}

} // namespace

void RegisterSkins() {
    for (const SkinLook& look : kSkins)
        Template::Register(look.templateName, [look](GameObject& root) { BuildSkin(root, look); });
}

} // namespace content
