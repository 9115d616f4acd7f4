/*
 * Builds a skin template for tests of body and weapon animation: one body object with a small
 * skeleton, clips, IK solvers and the references that link them. The template's builder makes the
 * bones first and then hands them to the full-body IK, the aim chains and the weapon holders, so
 * that these all act on the same transforms. Body animation and weapon animation share one
 * AnimationPlayer and one BipedIK. Both components are left disabled, and a
 * CharacterReferencesHolder on the root keeps the references to them.
 */
#pragma once

#include "character/animation/CharacterAnimation.h"
#include "character/animation/WeaponAnimationSystem.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/Skin.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/BipedIK.h"
#include "engine/ik/LookAtIK.h"
#include "engine/ik/Recoil.h"

#include <string>

namespace Korvane::testing {

using namespace engine;

// A short clip without tracks: enough for the machine's fades and end callbacks.
inline ClipPtr TestClip(const std::string& name, float length = 0.5f, bool loop = false) {
    ClipPtr clip = AnimationClip::Create(name);
    clip->SetLength(length);
    clip->SetLooping(loop);
    return clip;
}

// The bones of a small biped standing on `parent`, facing +Z.
struct TestBones {
    // Plain pointers without initial values, so take a TestBones from Make instead of declaring an
    // empty one. Copies of the struct point to the same transforms, which live in the hierarchy
    // under `parent`.
    Transform *hips, *spine, *chest, *head;
    Transform *leftArm, *leftForearm, *leftHand;
    Transform *rightArm, *rightForearm, *rightHand;
    Transform *leftThigh, *leftShin, *leftFoot;
    Transform *rightThigh, *rightShin, *rightFoot;

    static TestBones Make(Transform& parent) {
        // Positions are local to the parent bone, so offsets add up along a chain. The head ends
        // at 0.95 + 0.12 + 0.2 + 0.35 = 1.62 above `parent`, and a foot at 0.95 - 0.05 - 0.42 -
        // 0.4 = 0.08.
        auto bone = [](const char* name, Transform* p, const Vector3& local) {
            Transform& t = GameObject::Create(name, p).transform();
            t.SetLocalPosition(local);
            return &t;
        };
        // A parent has to be made before its children, because each call reads the parent's
        // pointer out of `b`.
        TestBones b;
        b.hips = bone("Hips", &parent, Vector3(0, 0.95f, 0));
        b.spine = bone("Spine", b.hips, Vector3(0, 0.12f, 0));
        b.chest = bone("Chest", b.spine, Vector3(0, 0.2f, 0));
        b.head = bone("Head", b.chest, Vector3(0, 0.35f, 0));
        b.leftArm = bone("LeftArm", b.chest, Vector3(-0.18f, 0.2f, 0));
        // The elbow lies 0.02 behind the line from shoulder to hand, and the hand's offset takes
        // that back. The slight bend matters to IK: a fully straight limb has no bend plane of its
        // own. The knees do the same with 0.03, but forwards.
        b.leftForearm = bone("LeftForearm", b.leftArm, Vector3(0, -0.28f, -0.02f));
        b.leftHand = bone("LeftHand", b.leftForearm, Vector3(0, -0.26f, 0.02f));
        b.rightArm = bone("RightArm", b.chest, Vector3(0.18f, 0.2f, 0));
        b.rightForearm = bone("RightForearm", b.rightArm, Vector3(0, -0.28f, -0.02f));
        b.rightHand = bone("RightHand", b.rightForearm, Vector3(0, -0.26f, 0.02f));
        b.leftThigh = bone("LeftThigh", b.hips, Vector3(-0.1f, -0.05f, 0));
        b.leftShin = bone("LeftShin", b.leftThigh, Vector3(0, -0.42f, 0.03f));
        b.leftFoot = bone("LeftFoot", b.leftShin, Vector3(0, -0.4f, -0.03f));
        b.rightThigh = bone("RightThigh", b.hips, Vector3(0.1f, -0.05f, 0));
        b.rightShin = bone("RightShin", b.rightThigh, Vector3(0, -0.42f, 0.03f));
        b.rightFoot = bone("RightFoot", b.rightShin, Vector3(0, -0.4f, -0.03f));
        return b;
    }

    // `root` should be the transform given to Make, since the hips hang directly from it. The
    // spine list runs from the pelvis upwards and stops at the chest; the head has its own slot.
    BipedReferences References(Transform& root) const {
        BipedReferences r;
        r.root = Ref<Transform>(&root);
        r.pelvis = Ref<Transform>(hips);
        r.spine = {Ref<Transform>(spine), Ref<Transform>(chest)};
        r.head = Ref<Transform>(head);
        r.leftUpperArm = Ref<Transform>(leftArm), r.leftForearm = Ref<Transform>(leftForearm);
        r.leftHand = Ref<Transform>(leftHand);
        r.rightUpperArm = Ref<Transform>(rightArm), r.rightForearm = Ref<Transform>(rightForearm);
        r.rightHand = Ref<Transform>(rightHand);
        r.leftThigh = Ref<Transform>(leftThigh), r.leftCalf = Ref<Transform>(leftShin);
        r.leftFoot = Ref<Transform>(leftFoot);
        r.rightThigh = Ref<Transform>(rightThigh), r.rightCalf = Ref<Transform>(rightShin);
        r.rightFoot = Ref<Transform>(rightFoot);
        return r;
    }
};

// Fills a body animation with one clip or mixer per asset, each named after its field.
inline void FillBodyClips(CharacterAnimation& a) {
    // The value beside a clip is its place on the mixer's axis, here Idle at 0 and Run at 1.
    a._onGroundMixer.children = {{TestClip("Idle", 1, true), 0}, {TestClip("Run", 1, true), 1}};
    a._onGroundMixerVelocity = 4;
    // Only the centre, forward and right are covered; there is no clip for moving left or
    // backwards.
    a._onGroundStrafeMixer.children = {{TestClip("StrafeIdle", 1, true), Vector2(0, 0)},
                                       {TestClip("StrafeForward", 1, true), Vector2(0, 1)},
                                       {TestClip("StrafeRight", 1, true), Vector2(1, 0)}};
    a._onGroundStrafeMixerVelocity = 4;
    // Start and end clips do not loop, so they run out and can raise their end callbacks, unlike
    // the looping clips in the mixers.
    a._jumpStart = ClipTransition(TestClip("JumpStart", 0.3f));
    a._flipStart = ClipTransition(TestClip("Flip", 0.3f));
    a._jumpLoop.children = {{TestClip("FallLoop", 1, true), -1}, {TestClip("RiseLoop", 1, true), 1}};
    a._jumpEnd = ClipTransition(TestClip("JumpEnd", 0.3f));
    a._airbornEnd = ClipTransition(TestClip("AirborneEnd", 0.3f));
    a._getUpProne = ClipTransition(TestClip("GetUpProne", 0.5f));
    a._getUpSupine = ClipTransition(TestClip("GetUpSupine", 0.5f));
}

// A skin whose body object carries the animation player, the body animation with its clips,
// a full-body IK over a small biped, and the aim layer with its solvers (all disabled, as a
// skin template has them).
inline const Template& AnimatedSkin() {
    return Template::Register("AnimatedSkin", [](GameObject& root) {
        root.AddComponent<Skin>();
        GameObject& body = GameObject::Create("Body", &root.transform());
        auto& player = body.AddComponent<AnimationPlayer>();
        TestBones bones = TestBones::Make(body.transform());
        auto& ik = body.AddComponent<BipedIK>();
        ik.SetReferences(bones.References(body.transform()));

        auto& animation = body.AddComponent<CharacterAnimation>();
        // Switched off before its fields are filled, so that it does not run with the player, the
        // IK or the clips still unset. The builder never turns it on again; a test that wants it
        // running has to enable it.
        animation.SetEnabled(false);
        animation.AnimationMixer = Ref<AnimationPlayer>(&player);
        animation._bodyIK = Ref<BipedIK>(&ik);
        FillBodyClips(animation);

        // Gives each solver an object of its own under the body. Weight 0 means that the solver
        // does not bend the pose until something raises it.
        auto aim = [&](std::initializer_list<Transform*> chain, Transform* end) -> AimIK& {
            auto& solver = GameObject::Create("Aim", &body.transform()).AddComponent<AimIK>();
            solver.SetChain(chain);
            solver.SetAimTransform(end);
            solver.weight = 0;
            return solver;
        };
        auto& weapons = body.AddComponent<WeaponAnimationSystem>();
        weapons.SetEnabled(false);
        weapons.AnimationMixer = Ref<AnimationPlayer>(&player);
        // The holders are children of the hand bones, so whatever is attached to them follows the
        // hand, including the changes IK makes to it.
        weapons.WeaponHolderRight =
            Ref<Transform>(&GameObject::Create("HolderR", bones.rightHand).transform());
        weapons.WeaponHolderLeft = Ref<Transform>(&GameObject::Create("HolderL", bones.leftHand).transform());
        // The chains overlap: the chest is in all three, last in the spine chain and first in both
        // arm chains. Raising the weight of more than one solver therefore lets several of them
        // turn the same bone.
        weapons.SpineIkAim = Ref<AimIK>(&aim({bones.spine, bones.chest}, bones.chest));
        weapons.RightIkAim = Ref<AimIK>(&aim({bones.chest, bones.rightArm}, bones.rightHand));
        weapons.LeftIkAim = Ref<AimIK>(&aim({bones.chest, bones.leftArm}, bones.leftHand));
        auto& look = GameObject::Create("Look", &body.transform()).AddComponent<LookAtIK>();
        look.SetBones({bones.spine, bones.chest}, bones.head);
        weapons._lookAt = Ref<LookAtIK>(&look);
        auto& recoil = GameObject::Create("Recoil", &body.transform()).AddComponent<Recoil>();
        // Both recoils act on the same BipedIK and are told apart by their effector: this one
        // keeps the default, the second is set to the left hand.
        recoil.SetIK(&ik);
        auto& recoil2 = GameObject::Create("Recoil2", &body.transform()).AddComponent<Recoil>();
        recoil2.SetIK(&ik);
        recoil2.effector = BipedEffector::LeftHand;
        weapons._recoil = Ref<Recoil>(&recoil);
        weapons._recoil2 = Ref<Recoil>(&recoil2);
        weapons._bodyIK = Ref<BipedIK>(&ik);

        // Sits on the root, while the components it points to are on the body. It must name the
        // same `ik` that the animation and the weapons hold, or its users would drive a different
        // solver.
        auto& holder = root.AddComponent<CharacterReferencesHolder>();
        holder.BodyIK = Ref<BipedIK>(&ik);
        holder.CharacterAnimation = Ref<CharacterAnimation>(&animation);
        holder.WeaponAnimationSystem = Ref<WeaponAnimationSystem>(&weapons);
    });
}

} // namespace Korvane::testing
