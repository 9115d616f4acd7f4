#pragma once

#include "engine/anim/AvatarMask.h"
#include "engine/ik/BipedIK.h"
#include "engine/render/Material.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class AnimationPlayer;
class Animator;
class CharacterJoint;
class Collider;
class GameObject;
class Puppet;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
} // namespace engine

namespace content {

// The bones of the procedural humanoid. Every bone starts unrotated: a clip's key is the
// bone's turn from that rest pose. The figure faces +Z, arms hanging, knees and elbows
// a little bent.
enum class HumanoidBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    LeftArm,
    LeftForearm,
    LeftHand,
    RightShoulder,
    RightArm,
    RightForearm,
    RightHand,
    LeftThigh,
    LeftShin,
    LeftFoot,
    RightThigh,
    RightShin,
    RightFoot,
};
inline constexpr int kHumanoidBoneCount = 19;

// The skin's body element slots, in the order the game's renderer controller keeps them.
enum class HumanoidPart { LegL, LegR, Body, ArmL, ArmR };
inline constexpr int kHumanoidPartCount = 5;

const char* HumanoidBoneName(HumanoidBone bone);
// Path below the skin's object, e.g. "Root/Hips/Spine/Chest".
std::string HumanoidBonePath(HumanoidBone bone);

struct HumanoidOptions {
    float height = 1.8f;
    // The five capsule-limb skinned meshes (element slots).
    bool skinnedParts = true;
    engine::MaterialPtr material;
    // Bodies, colliders and joints on the bones themselves, kinematic while animated
    // (the ragdoll a ragdoll controller switches on and off).
    bool ragdoll = true;
    // Layer of the ragdoll bones' objects (-1: leave them on the skin's layer).
    int ragdollLayer = -1;
    float mass = 70;
    // An animation player (and its animator) on the skin's object.
    bool animation = true;
};

struct HumanoidRagdollBone {
    HumanoidBone bone;
    engine::Rigidbody* body = nullptr;
    engine::Collider* collider = nullptr;
    engine::CharacterJoint* joint = nullptr; // none on the hips
};

// What BuildHumanoid made.
struct Humanoid {
    engine::GameObject* skin = nullptr;
    engine::Transform* root = nullptr; // "Root": the parent of the hips while animated
    std::array<engine::Transform*, kHumanoidBoneCount> bones{};
    std::array<engine::SkinnedMeshRenderer*, kHumanoidPartCount> parts{};
    std::vector<HumanoidRagdollBone> ragdoll;
    engine::AnimationPlayer* player = nullptr;
    engine::Animator* animator = nullptr;

    engine::Transform* bone(HumanoidBone which) const { return bones[static_cast<size_t>(which)]; }
    engine::SkinnedMeshRenderer* part(HumanoidPart which) const { return parts[static_cast<size_t>(which)]; }
    engine::Rigidbody* body(HumanoidBone which) const;
};

// Builds the humanoid under `skin` (the skin's object: it gets the animation player;
// the skeleton hangs below it as Root / Hips / ...; the five parts are children named
// after their slots).
Humanoid BuildHumanoid(engine::GameObject& skin, const HumanoidOptions& options = {});

// The biped IK references of a humanoid.
engine::BipedReferences HumanoidBipedReferences(const Humanoid& humanoid);

// Spine and everything above it (arms, head): the mask of the weapon layer.
engine::AvatarMaskPtr HumanoidUpperBodyMask();
// Hips and legs.
engine::AvatarMaskPtr HumanoidLowerBodyMask();

// A puppet over the humanoid: one muscle per ragdoll bone (hips, chest, head, arms,
// forearms, thighs, shins) with its own body, collider and driven joint, in a separate
// hierarchy under `parent` (none: a root of the scene); the humanoid's bones are the
// animated targets. Build the humanoid without its own ragdoll for this.
engine::Puppet& BuildHumanoidPuppet(const Humanoid& humanoid, engine::Transform* parent = nullptr,
                                    int layer = -1, float mass = 70);

} // namespace content
