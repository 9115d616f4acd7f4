// The player's swappable legs and its camera rig, in the game scene booted through the real
// start-up chain.
#include "character/animation/PlayerAimController.h"
#include "character/camera/AimCameraRig.h"
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/LegsController.h"
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "content/Legs.h"
#include "content/Player.h"
#include "engine/camera/CameraBrain.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "tests/content/GameSession.h"

#include <cmath>
#include <string>

using namespace engine;
using namespace Korvane;
using content::PlayerTuning;
using content::testing::GameSession;

namespace {

// Each implant from the leg database: the copies it places on the skin, whether the skin's
// own leg meshes show, the numbers the locomotion then reads, and the stored choice. The
// hover height is the same for all, so the character stands and runs at the same height.
TEST(PlayerLegs, EachImplantFitsTheSkinAndDrivesTheLocomotion) {
    const struct {
        content::LegsLook legs;
        int copies;
        bool ownLegsShow;
    } cases[] = {
        {content::kJetLegs, 2, false}, {content::kMechLegs, 1, false}, {content::kDefaultLegs, 0, true}};
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    LegsController* slot = g.character->_legsController.get();
    ASSERT_NE(slot, nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.legs.itemId);
        const Template* implant = InventoryController::GetItemS(k.legs.itemId);
        ASSERT_NE(implant, nullptr) << "listed in the leg database";
        slot->SetImplant(implant);
        g.Run(0.5f);
        int copies = 0;
        for (const Ref<GameObject>& copy : slot->_currentLegImplants)
            copies += copy ? 1 : 0;
        EXPECT_EQ(copies, k.copies);
        auto* holder = g.character->currentSkin()->GetComponent<CharacterReferencesHolder>();
        EXPECT_EQ(holder->CharRenderersController->IsRendererActive(CharRendererElements::LegL),
                  k.ownLegsShow);
        ASSERT_NE(slot->Implant.get(), nullptr);
        EXPECT_EQ(g.character->speed(), slot->Implant->Speed);
        EXPECT_EQ(g.character->hoverHeight(), PlayerTuning::kHoverHeight);
        if (k.copies > 0) {
            EXPECT_EQ(Prefs::GetString(LegsController::_equipedLegs), k.legs.itemId);
        }

        // South, back towards the camera, where the field is open.
        g.input().Press("<Keyboard>/s");
        g.Run(1);
        EXPECT_NEAR(g.body().velocity().z, -slot->Implant->Speed, 0.1f);
        g.input().Release("<Keyboard>/s");
        g.Run(1.5f);
        EXPECT_TRUE(g.character->IsGrounded);
        EXPECT_NEAR(g.position().y, PlayerTuning::kRestHeight, 0.03f);
    }
    EXPECT_EQ(g.world.log().Count(LogLevel::Error), 0);
}

// The mouse turns the view; the free camera follows it and the run follows the view.
TEST(PlayerCameras, TheMouseTurnsTheViewAndTheRunFollowsIt) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    auto* brain = camera->GetComponent<CameraBrain>();
    auto* rig = dynamic_cast<AimCameraRig*>(brain->activeVirtualCamera());
    ASSERT_NE(rig, nullptr) << "the aim rig is live";
    ASSERT_NE(rig->liveChild(), nullptr);
    EXPECT_EQ(rig->liveChild()->gameObject().name(), "FreeCamera");
    auto flat = [](Vector3 v) {
        v.y = 0;
        return v.Normalized();
    };
    EXPECT_NEAR(Vector3::Angle(flat(camera->transform().forward()), Vector3::forward), 0, 2);

    // About a quarter turn to the right, a few pixels a frame as a hand would move.
    auto* aim = g.character->_aimCoreT->GetComponent<PlayerAimController>();
    for (int frame = 0; frame < 30; ++frame) {
        g.input().MouseDelta(Vector2(30, 0));
        g.world.Frames(1);
    }
    g.Run(1);
    // The look yaw is the aim core's, relative to the body that carries it.
    const Vector3 heading = flat(g.character->_aimCoreT->forward());
    const float yaw = Vector3::SignedAngle(Vector3::forward, heading, Vector3::up);
    EXPECT_GT(yaw, 60);
    EXPECT_LT(yaw, 120);
    EXPECT_GT(aim->HorizontalLook.value, 60);
    EXPECT_NEAR(Vector3::Angle(flat(camera->transform().forward()), heading), 0, 5)
        << "the camera turned with it";

    g.input().Press("<Keyboard>/w");
    g.Run(1);
    EXPECT_NEAR(Vector3::Angle(flat(g.body().velocity()), heading), 0, 3) << "the run follows the view";
    EXPECT_NEAR(CharacterThirdPerson::TopDownLength(g.body().velocity()), PlayerTuning::kSpeed, 0.1f);
}

// Going limp again right after getting up, and again, each time ends on the feet: every
// get-up plays its clip from the start, and its end gives the control back.
TEST(PlayerRagdoll, EveryGetUpEndsStandingAlsoRightAfterTheLastOne) {
    GameSession g;
    g.Boot();
    g.Run(2);
    auto tap = [&](const char* key) {
        g.input().Press(key);
        g.world.Frames(1);
        g.input().Release(key);
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        tap("<Keyboard>/z");
        ASSERT_TRUE(g.RunUntil([&] { return g.ragdoll->IsActive; }, 0.5f));
        g.Run(0.4f);
        tap("<Keyboard>/space");
        EXPECT_TRUE(g.RunUntil(
            [&] { return !g.character->StateMachine.IsIn<CharacterThirdPerson::DisabledState>(); }, 4))
            << "stands up again";
        EXPECT_EQ(g.character->controlLocks(), 0);
        EXPECT_FALSE(g.character->IsMovementLocked);
    }
}

} // namespace
