/*
 * Builds the small bone hierarchy and the constant clips that the animation tests share, and reads
 * a bone's pose back as one signed angle. Make() creates the objects from the body down, since
 * each child needs its parent's transform. Pose() and PitchOf() work as a pair: a clip made with
 * 60 degrees should read back as 60 at full weight, and a blend of two poses reads as their
 * weighted mean.
 */
#pragma once

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

#include <string>

namespace engine::testing {

// A small skeleton: Body (animator, player) / Root / Hips / {Spine / Head, LeftLeg, RightLeg}.
struct Rig {
    // These are references, so a Rig does not keep its objects alive; declare it after its
    // TestWorld.
    GameObject& body;
    Transform& hips;
    Transform& spine;
    Transform& head;
    Transform& leftLeg;
    Transform& rightLeg;
    AnimationPlayer& player;
    Animator& animator;

    static Rig Make(TestWorld& world, std::string_view name = "Body") {
        GameObject& body = world.Create(name);
        Transform& root = world.Create("Root", &body.transform()).transform();
        Transform& hips = world.Create("Hips", &root).transform();
        hips.SetLocalPosition(Vector3(0, 1, 0));
        Transform& spine = world.Create("Spine", &hips).transform();
        spine.SetLocalPosition(Vector3(0, 0.2f, 0));
        Transform& head = world.Create("Head", &spine).transform();
        head.SetLocalPosition(Vector3(0, 0.5f, 0));
        Transform& left = world.Create("LeftLeg", &hips).transform();
        left.SetLocalPosition(Vector3(-0.1f, 0, 0));
        Transform& right = world.Create("RightLeg", &hips).transform();
        right.SetLocalPosition(Vector3(0.1f, 0, 0));
        AnimationPlayer& player = body.AddComponent<AnimationPlayer>();
        // No Animator is added here: adding the player has to bring one along, or this would
        // dereference null.
        return Rig{body, hips, spine, head, left, right, player, *body.GetComponent<Animator>()};
    }
};

// A clip that holds every listed bone turned `degrees` about X.
inline ClipPtr Pose(std::string_view name, float degrees, std::initializer_list<std::string_view> bones,
                    float length = 1, bool loop = true) {
    auto clip = AnimationClip::Create(name);
    for (std::string_view bone : bones) {
        std::string path = std::string(bone);
        // Equal keys at both ends keep the angle constant, so a clip's time never affects the
        // expected pose.
        clip->AddRotationKey(path, 0, Vector3(degrees, 0, 0));
        clip->AddRotationKey(path, length, Vector3(degrees, 0, 0));
    }
    clip->SetLength(length);
    clip->SetLooping(loop);
    return clip;
}

// The bone's local turn about X in degrees (for poses built by Pose()).
inline float PitchOf(const Transform& bone) {
    float angle = Quaternion::Angle(Quaternion::identity, bone.localRotation());
    Vector3 axis = Vector3(bone.localRotation().x, bone.localRotation().y, bone.localRotation().z);
    // Quaternion::Angle gives no sign, so it is taken from x: -60 degrees has x = sin(-30) = -0.5
    // and returns -60.
    return axis.x < 0 ? -angle : angle;
}

} // namespace engine::testing
