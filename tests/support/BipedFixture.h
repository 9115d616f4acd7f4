/*
 * Builds a tree of game objects in a test world and returns pointers to their transforms. The root
 * is created and placed first, then each bone is created under a parent that already exists: the
 * spine chain, then the left limbs, then the right. Only positions are set, so a bone's place
 * relative to the root is the sum of the local offsets above it plus its own.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

#include <string_view>

namespace engine::testing {

// A plain biped skeleton of transforms for IK and puppet tests, standing on its root's
// position facing +Z: Character / Hips / {Spine / Chest / {Neck / Head, Left/RightShoulder
// / Arm / Forearm / Hand}, Left/RightThigh / Shin / Foot}. Knees bend a little forward and
// elbows a little back, so limbs have a bend plane. Every bone starts unrotated.
struct BipedRig {
    GameObject* character = nullptr;
    // Unlike character, the bone pointers have no default and mean nothing until Make fills them
    // in. The rig does not own what they point to.
    Transform *hips, *spine, *chest, *neck, *head;
    Transform *leftShoulder, *leftArm, *leftForearm, *leftHand;
    Transform *rightShoulder, *rightArm, *rightForearm, *rightHand;
    Transform *leftThigh, *leftShin, *leftFoot;
    Transform *rightThigh, *rightShin, *rightFoot;

    Transform& root() const { return character->transform(); }

    static BipedRig Make(TestWorld& world, std::string_view name = "Character",
                         const Vector3& at = Vector3::zero) {
        BipedRig r;
        r.character = &world.Create(name);
        r.character->transform().SetPosition(at);
        auto bone = [&](std::string_view boneName, Transform* parent, const Vector3& local) {
            Transform& t = world.Create(boneName, parent).transform();
            t.SetLocalPosition(local);
            return &t;
        };
        // Offsets add up the chain: the head ends at 0.95 + 0.12 + 0.2 + 0.25 + 0.1 = 1.62 above
        // the root.
        r.hips = bone("Hips", &r.character->transform(), Vector3(0, 0.95f, 0));
        r.spine = bone("Spine", r.hips, Vector3(0, 0.12f, 0));
        r.chest = bone("Chest", r.spine, Vector3(0, 0.2f, 0));
        r.neck = bone("Neck", r.chest, Vector3(0, 0.25f, 0));
        r.head = bone("Head", r.neck, Vector3(0, 0.1f, 0));
        for (int side = 0; side < 2; ++side) {
            // Mirrors the x offsets; left is -X, so the left arm sits at -0.05 - 0.13 = -0.18.
            float x = side == 0 ? -1.0f : 1.0f;
            const char* s = side == 0 ? "Left" : "Right";
            Transform* shoulder = bone(std::string(s) + "Shoulder", r.chest, Vector3(0.05f * x, 0.2f, 0));
            Transform* arm = bone(std::string(s) + "Arm", shoulder, Vector3(0.13f * x, 0, 0));
            // The elbow lies 0.02 behind the arm and the hand's +0.02 cancels it, leaving the hand
            // straight below.
            Transform* forearm = bone(std::string(s) + "Forearm", arm, Vector3(0, -0.28f, -0.02f));
            Transform* hand = bone(std::string(s) + "Hand", forearm, Vector3(0, -0.26f, 0.02f));
            Transform* thigh = bone(std::string(s) + "Thigh", r.hips, Vector3(0.1f * x, -0.05f, 0));
            Transform* shin = bone(std::string(s) + "Shin", thigh, Vector3(0, -0.42f, 0.03f));
            // Cancels the knee's 0.03 forward offset; the foot ends 0.95 - 0.05 - 0.42 - 0.4 =
            // 0.08 above the root.
            Transform* foot = bone(std::string(s) + "Foot", shin, Vector3(0, -0.4f, -0.03f));
            if (side == 0) {
                r.leftShoulder = shoulder, r.leftArm = arm, r.leftForearm = forearm, r.leftHand = hand;
                r.leftThigh = thigh, r.leftShin = shin, r.leftFoot = foot;
            } else {
                r.rightShoulder = shoulder, r.rightArm = arm, r.rightForearm = forearm, r.rightHand = hand;
                r.rightThigh = thigh, r.rightShin = shin, r.rightFoot = foot;
            }
        }
        return r;
    }
};

} // namespace engine::testing
