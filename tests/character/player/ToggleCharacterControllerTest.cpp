/*
 * Tests the hand-over of control between the character and another body. A marker component tells
 * which body is being played, and the toggle moves it while it hides or shows the character, its
 * follow camera, its input and the interface. Boarding goes through the titan's activation, and
 * the way back ends in a teleport to the exit point, which holds the character's body for a
 * second. Turrets and building use the lighter pair of calls, which leaves the marker and the
 * character in place.
 */
#include "character/player/ToggleCharacterController.h"
#include "actors/titans/TitanController.h"
#include "character/player/CurrentPlayerInstance.h"
#include "character/player/PlayerTP.h"
#include "foundation/objects/Signals.h"
#include "interface/controls/UIDefaultControls.h"
#include "interface/inventory/FastSelectorPanel.h"
#include "tests/character/PlayerRig.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// Boarding only marks the titan as the body under control, as the titan itself does first.
class BoardableTitan : public TitanController {
public:
    void Activate() override {
        // The marker goes on before the event fires, so a listener already finds the titan marked.
        gameObject().AddComponent<CurrentPlayerInstance>();
        OnActivate().Invoke();
    }
};

class HandOver : public ::testing::Test, public PlayerRig {
protected:
    ToggleCharacterController* toggle = nullptr;
    GameObject* titan = nullptr;
    GameObject* quickBar = nullptr;
    GameObject* controls = nullptr;
    GameObject* followCamera = nullptr;
    Transform* exitPoint = nullptr;

    HandOver() {
        // The character starts out as the marked body, since the toggle's work is to move an
        // existing marker.
        character->gameObject().AddComponent<CurrentPlayerInstance>();
        quickBar = &world.Create("QuickBar");
        quickBar->AddComponent<FastSelectorPanel>();
        controls = &world.Create("DefaultControls");
        controls->AddComponent<UIDefaultControls>();
        followCamera = &world.Create("FollowCamera");
        auto& camera = followCamera->AddComponent<VirtualCamera>();

        GameObject& tpObject = world.Create("PlayerTP");
        // Inactive until the body is assigned, as with the toggle below: both become active with
        // their references complete.
        tpObject.SetActive(false);
        auto& tp = tpObject.AddComponent<PlayerTP>();
        tp._controllerRB = Ref<Rigidbody>(character->rigidbody());
        tpObject.SetActive(true);

        GameObject& toggleObject = world.Create("Toggle");
        toggleObject.SetActive(false);
        toggle = &toggleObject.AddComponent<ToggleCharacterController>();
        toggle->_userController = Ref<CharacterInput>(input);
        toggle->_charInput = Ref<CharacterInput>(input);
        toggle->_charRigidbody = Ref<Rigidbody>(character->rigidbody());
        toggle->_playerTP = Ref<PlayerTP>(&tp);
        toggle->_vCam = Ref<VirtualCameraBase>(&camera);
        toggleObject.SetActive(true);

        titan = &world.Create("Titan");
        titan->AddComponent<BoardableTitan>();
        exitPoint = &world.Create("Exit").transform();
        exitPoint->SetPosition(Vector3(4, 1, 6));
        // Lets the start-up code of the new objects run before a test acts on them.
        world.FixedSteps(5);
    }

    // Live markers on the two bodies.
    int Markers() const {
        // Counted on the bodies themselves, because the static instance names one marker at most
        // and would not reveal a second one.
        return (character->GetComponent<CurrentPlayerInstance>() ? 1 : 0) +
               (titan->GetComponent<CurrentPlayerInstance>() ? 1 : 0);
    }
    GameObject* Marked() const {
        // Null when no marker is registered, so a comparison with a body fails instead of
        // crashing.
        CurrentPlayerInstance* marker = CurrentPlayerInstance::Instance();
        return marker ? &marker->gameObject() : nullptr;
    }
    // True only if both parts are active; a false result means that at least one is hidden.
    bool InterfaceShown() const { return quickBar->activeSelf() && controls->activeSelf(); }
};

} // namespace

TEST_F(HandOver, TheMarkerMovesToATitanAndBackWithOneInstanceAtAllTimes) {
    ASSERT_EQ(Marked(), &character->gameObject());
    ASSERT_EQ(Markers(), 1);
    EXPECT_EQ(ToggleCharacterController::GetCharacterCameraT(), &followCamera->transform());

    toggle->DisableCharacterAndActivate(titan);
    EXPECT_EQ(Marked(), titan);
    // Checked straight after the call, with no frame in between: the character's marker has to be
    // gone as soon as the titan has its own.
    EXPECT_EQ(Markers(), 1);
    EXPECT_EQ(CurrentPlayerInstance::T(), &titan->transform());
    EXPECT_FALSE(character->gameObject().activeSelf());
    EXPECT_FALSE(followCamera->activeSelf());
    EXPECT_FALSE(input->enabled());
    EXPECT_FALSE(InterfaceShown());
    // Counted again some frames later, so a marker that is added or removed late would show.
    world.Frames(3);
    EXPECT_EQ(Markers(), 1);

    // Called without the toggle object, as code that leaves a titan may hold no reference to it.
    ToggleCharacterController::EnableCharacterS(exitPoint);
    EXPECT_EQ(Marked(), &character->gameObject());
    EXPECT_EQ(Markers(), 1);
    // The body that others read through the marker must change back as well, not only the marker's
    // object.
    EXPECT_EQ(CurrentPlayerInstance::ControllerRigidbody(), character->rigidbody());
    EXPECT_TRUE(character->gameObject().activeSelf());
    EXPECT_TRUE(followCamera->activeSelf());
    EXPECT_TRUE(input->enabled());
    EXPECT_TRUE(InterfaceShown());

    // Put at the exit point and held there for a second.
    world.FixedSteps(2);
    EXPECT_LT(Vector3::Distance(character->rigidbody()->position(), exitPoint->position()), 1e-3f);
    EXPECT_TRUE(character->rigidbody()->isKinematic());
    // Past the one-second hold, after which the character must be free to move again.
    world.Seconds(1.1f, 0.02f);
    EXPECT_FALSE(character->rigidbody()->isKinematic());
}

TEST_F(HandOver, TheTurretAndBuildHandOverKeepTheCharacterAndOnlySwitchItsInput) {
    toggle->DisableCharacterInput();
    EXPECT_TRUE(character->gameObject().activeSelf());
    EXPECT_FALSE(input->enabled());
    EXPECT_FALSE(InterfaceShown());
    // No other body is taken over here, so the marker must stay on the character while its input
    // is off.
    EXPECT_EQ(Marked(), &character->gameObject());
    toggle->EnableCharacterInput();
    EXPECT_TRUE(input->enabled());
    EXPECT_TRUE(InterfaceShown());
}

TEST_F(HandOver, ADeadPlayerBoardsNothing) {
    health->Kill();
    ASSERT_TRUE(health->IsDead);
    toggle->DisableCharacterAndActivate(titan);
    EXPECT_EQ(Marked(), &character->gameObject()) << "the titan is not taken over";
    // The titan's activation would have added a marker to it, so a count of one, with the
    // character still marked, shows that it was never activated.
    EXPECT_EQ(Markers(), 1);
    EXPECT_TRUE(character->gameObject().activeSelf()) << "the body stays where it fell";
}
