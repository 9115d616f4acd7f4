// Getting up after lying limp starts from the pose the body lies in: no upright frame
// before the kneel, and no jump of the camera; and the body gets up over the floor, not
// half in it.
#include "character/animation/CharacterAnimation.h"
#include "character/player/CharacterController.h"
#include "content/Player.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "health/RagdollPart.h"
#include "tests/content/GameSession.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace engine;
using content::testing::GameSession;

// The pose's shape: every bone from the first (the hips), in the world's axes. The body
// as a whole may move meanwhile (it rises to its hover height as it gets up).
std::vector<Vector3> BonePositions(const Animator& animator) {
    std::vector<Vector3> out;
    const Transform* hips = animator.boneCount() > 0 ? animator.bone(0) : nullptr;
    const Vector3 origin = hips ? hips->position() : Vector3::zero;
    for (int b = 0; b < animator.boneCount(); ++b) {
        Transform* bone = animator.bone(b);
        out.push_back(bone ? bone->position() - origin : Vector3::zero);
    }
    return out;
}

TEST(PlayerGetUp, TheFirstAnimatedPoseIsTheRagdollsLastAndTheCameraDoesNotJump) {
    GameSession g;
    g.Boot();
    g.Run(1);
    auto tap = [&](const char* key) {
        g.input().Press(key);
        g.world.Frames(1);
        g.input().Release(key);
    };
    auto* body = g.character->GetComponentInChildren<Korvane::CharacterAnimation>();
    ASSERT_NE(body, nullptr);
    Animator* animator = body->animator();
    ASSERT_NE(animator, nullptr);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);

    tap("<Keyboard>/z");
    ASSERT_TRUE(g.RunUntil([&] { return g.ragdoll->IsActive; }, 0.5f));
    g.Run(1.5f); // lying still
    std::vector<Vector3> previous = BonePositions(*animator);
    Quaternion view = camera->transform().rotation();
    float biggestTurn = 0, biggestStep = 0, firstStep = 0;
    int framesUp = 0;
    g.input().Press("<Keyboard>/space");
    g.RunUntil(
        [&] {
            biggestTurn = std::max(biggestTurn, Quaternion::Angle(view, camera->transform().rotation()));
            view = camera->transform().rotation();
            std::vector<Vector3> now = BonePositions(*animator);
            if (body->BodyStateMachine.IsIn<Korvane::CharacterAnimation::GetUpState>()) {
                // From the ragdoll's last pose into the clip: no bone leaps between frames.
                ++framesUp;
                for (size_t b = 0; b < now.size(); ++b) {
                    // The hands answer to the arms' IK, which lets go and takes hold on its own.
                    const std::string& name = animator->bone(static_cast<int>(b))->gameObject().name();
                    if (name.find("Hand") != std::string::npos) continue;
                    float step = Vector3::Distance(now[b], previous[b]);
                    if (framesUp == 1) firstStep = std::max(firstStep, step);
                    biggestStep = std::max(biggestStep, step);
                }
            }
            previous = std::move(now);
            return framesUp >= 20;
        },
        3.0f);
    g.input().Release("<Keyboard>/space");
    ASSERT_GE(framesUp, 20) << "space ends the ragdoll and the body gets up";
    EXPECT_LT(firstStep, 0.1f) << "the first animated pose is the ragdoll's last (metres per bone)";
    EXPECT_LT(biggestStep, 0.4f) << "metres a bone moves in one frame as the get-up starts (no pop upright)";
    EXPECT_LT(biggestTurn, 4.0f) << "degrees the view turns in one frame around the get-up";
}

// The capsule, parked while the body lies and gets up, used to rest on its hovering shape,
// half a metre under its standing height; the get-up, posed from it, put the legs into the
// floor, and a fall then (a death, a hit) left them trapped there, churning for good.
TEST(PlayerGetUp, TheBodyGetsUpAtItsStandingHeightWithItsLegsOverTheFloor) {
    GameSession g;
    g.Boot();
    g.Run(1);
    auto tap = [&](const char* key) {
        g.input().Press(key);
        g.Run(0.1f);
        g.input().Release(key);
    };
    tap("<Keyboard>/z");
    ASSERT_TRUE(g.RunUntil([&] { return g.ragdoll->IsActive; }, 0.5f));
    g.Run(1.5f); // lying still on the open floor (its top at y = 0)
    tap("<Keyboard>/z");
    ASSERT_TRUE(g.RunUntil([&] { return g.ragdoll->Hips()->isKinematic(); }, 1)) << "the ragdoll stops";
    float lowestBody = 1e9f, lowestLeg = 1e9f;
    const bool up = g.RunUntil(
        [&] {
            lowestBody = std::min(lowestBody, g.position().y);
            for (const auto& part : g.ragdoll->RagdollParts()) {
                if (!part || part->gameObject().name().find("Shin") == std::string::npos) continue;
                lowestLeg = std::min(lowestLeg, part->transform().position().y);
            }
            return g.character->StateMachine.IsIn<Korvane::CharacterController::RunState>();
        },
        4);
    ASSERT_TRUE(up) << "the body gets up and runs again";
    EXPECT_GT(lowestBody, content::PlayerTuning::kRestHeight - 0.1f)
        << "metres over the floor the capsule kept while getting up (it stands at its rest height)";
    EXPECT_GT(lowestLeg, -0.25f) << "metres the knees went under the floor while getting up";
}

} // namespace
