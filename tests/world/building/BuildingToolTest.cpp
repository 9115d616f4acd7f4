/*
 * Takes build mode from entry to exit, through the static controller calls and through the tool
 * itself. Entering with the camera and entering by choosing a template give different modes; in
 * both, a choice creates a preview that follows the aim, takes the turns and lends its pose to the
 * copy that Build leaves behind. Every test makes its own BuildScene, so it starts outside the
 * mode with no preview. Effects of a direct call are often checked at once, while movement, key
 * presses and timers need frames to run first.
 */
#include "tests/world/building/BuildFixture.h"

#include "character/inventory/InventoryDB.h"
#include "engine/core/Quaternion.h"

#include <gtest/gtest.h>

using namespace building::testing;

namespace {

TEST(BuildingTool, CameraAndModelessEntryDifferInCameraSnappingAndControl) {
    // Each row lists the state expected after entry. The camera mode turns snapping on, shows its
    // button and takes the character's input; the modeless mode leaves the input on and snapping
    // off.
    const struct {
        bool withCamera;
        bool snapping, magnetsButton, characterInput, cameraShown;
    } cases[] = {{true, true, true, false, true}, {false, false, false, true, false}};
    for (const auto& k : cases) {
        // A new scene per row, because the second row must begin with the mode off; choosing a
        // template inside an open camera mode would not test modeless entry.
        BuildScene scene;
        if (k.withCamera) {
            BTS_Controller::EnableWIthCameraS();
        } else {
            // There is no separate call for this mode: choosing a template while the mode is off
            // enters it.
            BTS_Controller::SetObjectS(scene.floor);
        }
        SCOPED_TRACE(k.withCamera ? "camera" : "modeless");
        EXPECT_TRUE(BTS_Controller::IsFullEnabled());
        EXPECT_EQ(BTS_Controller::IsEnabledWithCamera(), k.withCamera);
        EXPECT_EQ(BTS_Controller::IsMagnetEnabled.get(), k.snapping);
        EXPECT_EQ(scene.magnetsButton->activeSelf(), k.magnetsButton);
        EXPECT_EQ(scene.input->enabled(), k.characterInput);
        EXPECT_EQ(scene.camera->activeSelf(), k.cameraShown);
        EXPECT_TRUE(scene.canvas->activeSelf());
        // Only the modeless row has chosen a template by now, which is why the expected value is
        // the inverse of `withCamera`.
        EXPECT_EQ(scene.buildButton->activeSelf(), !k.withCamera) << "shown once something is chosen";

        // The build button upgrades the modeless mode in place.
        BTS_Controller::EnableWIthCameraS();
        // For the camera row this is a repeated entry that must change nothing; for the modeless
        // row it has to switch snapping on and take the input away.
        EXPECT_TRUE(BTS_Controller::IsEnabledWithCamera());
        EXPECT_TRUE(BTS_Controller::IsMagnetEnabled.get());
        EXPECT_FALSE(scene.input->enabled());
    }
}

TEST(BuildingTool, ExitDestroysThePreviewGivesInputBackKeepsTheChoiceAndASecondExitDoesNothing) {
    BuildScene scene;
    BTS_Controller::EnableWIthCameraS();
    BTS_Controller::SetObjectS(scene.floor);
    // Held as a Ref so that it can be tested after the exit. No frame runs in between, so ExitS
    // has to destroy the preview at once.
    Ref<BTS_Object> preview(scene.preview());
    ASSERT_TRUE(preview);

    BTS_Controller::ExitS();
    EXPECT_FALSE(preview) << "the preview goes with the mode";
    EXPECT_FALSE(BTS_Controller::IsFullEnabled());
    EXPECT_TRUE(scene.input->enabled());
    EXPECT_FALSE(scene.canvas->activeSelf());
    EXPECT_FALSE(scene.camera->activeSelf());
    EXPECT_EQ(scene.tool->currentObject(), scene.floor);

    // The first exit switched the input on. Switching it off by hand makes a repeat of that work
    // visible, since the input would come back on.
    scene.input->SetEnabled(false);
    BTS_Controller::ExitS();
    EXPECT_FALSE(scene.input->enabled()) << "a second exit touches nothing";

    // Entering again shows the interface without a preview until something is chosen.
    BTS_Controller::EnableWIthCameraS();
    // The floor is still the tool's current object, yet entering again must not bring its preview
    // back on its own.
    EXPECT_EQ(scene.preview(), nullptr);
    scene.world.Frames(1);
    scene.tool->Build();
    // The lookup goes by type, so it would find a leftover preview as well as a placed copy.
    EXPECT_EQ(scene.world.world().FindFirstObjectOfType<BTS_Object>(), nullptr) << "nothing to place";
}

TEST(BuildingTool, ThePreviewFollowsTheAimPointWithItsAnchorOffsetAndLooksLikeAPreview) {
    BuildScene scene;
    const Template& offset = Template::Register("BuildTest.Offset", [](GameObject& r) {
        BuildPiece(r, true, false, {{1, 0, 0}}, Vector3(0, 0.5f, 2));
    });
    BTS_Controller::EnableWIthCameraS();
    BTS_Controller::SetObjectS(&offset);
    BTS_Object* preview = scene.preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->enabled());
    EXPECT_FALSE(preview->_colliders[0]->enabled()) << "the preview cannot be hit";
    scene.tool->Rotate(1, 0);
    scene.AimAt(Vector3(3, 1, -4));
    scene.world.Frames(2);
    // The 45 degree turn carries the offset (0, 0.5, 2) to about (1.41, 0.5, 1.41), so the preview
    // should stand near (4.41, 1.5, -2.59). An offset left unturned would give (3, 1.5, -2).
    EXPECT_EQ(preview->transform().position(),
              Vector3(3, 1, -4) + Quaternion::Euler(0, 45, 0) * Vector3(0, 0.5f, 2))
        << "no registered magnet: it follows the aim, turned offset included";
    // The preview has a magnet and the scene has a registry, but nothing has been placed, so the
    // preview must not find itself as a partner.
    EXPECT_EQ(preview->nearestMagnets().distance, MagnetPair::kNoPair);
}

TEST(BuildingTool, RotationStepsOnlyFromAFullAxisValue) {
    // An axis counts once it reaches 1 in either direction, and its size beyond that is ignored:
    // 1.5 still gives 45 degrees, not 67.5. At 0.9 there is neither a turn nor a cooldown. A step
    // of -45 is written as 315.
    const struct {
        float horizontal, vertical;
        Vector3 euler;
        bool cooldown;
    } cases[] = {{1, 0, {0, 45, 0}, true},    {-1, 0, {0, 315, 0}, true},      {1.5f, 0, {0, 45, 0}, true},
                 {0.9f, 0, {0, 0, 0}, false}, {-0.9f, 0.9f, {0, 0, 0}, false}, {0, 1, {45, 0, 0}, true},
                 {0, -1, {315, 0, 0}, true}};
    for (const auto& k : cases) {
        BuildScene scene;
        BTS_Controller::SetObjectS(scene.floor);
        scene.tool->Rotate(k.horizontal, k.vertical);
        const Quaternion expected = Quaternion::Euler(k.euler.x, k.euler.y, k.euler.z);
        // Compared by angle, because a quaternion and its negation are the same rotation: the ones
        // for -45 and 315 degrees differ in every sign.
        EXPECT_LT(Quaternion::Angle(scene.preview()->transform().rotation(), expected), 0.01f)
            << k.horizontal << ", " << k.vertical;
        EXPECT_EQ(scene.tool->rotationCooldown > 0, k.cooldown);
    }
    BuildScene scene;
    BTS_Controller::SetObjectS(scene.floor);
    scene.tool->Rotate(1, 1);
    // In this product the tilt acts first and the yaw turns the result, which equals tilting about
    // the already turned right axis. The reverse order would tilt about the world's right axis.
    const Quaternion both = Quaternion::Euler(0, 45, 0) * Quaternion::Euler(45, 0, 0);
    EXPECT_LT(Quaternion::Angle(scene.preview()->transform().rotation(), both), 0.01f)
        << "both axes in the same frame, the tilt about the turned right axis";
}

TEST(BuildingTool, HoldingETurnsFortyFiveDegreesEveryCooldownPlusOneFrame) {
    BuildScene scene;
    BTS_Controller::SetObjectS(scene.floor);
    scene.world.input().Press("<Keyboard>/e");
    std::vector<int> turnedAt;
    Quaternion last = scene.preview()->transform().rotation();
    // The key is never released. A cycle is three frames long, so ten frames hold four turns and
    // the last one falls on frame 9.
    for (int frame = 0; frame < 10; ++frame) {
        scene.world.Frames(1, 0.1f);
        Quaternion now = scene.preview()->transform().rotation();
        // One degree separates a real 45 degree step from rounding noise.
        if (Quaternion::Angle(now, last) > 1) turnedAt.push_back(frame);
        last = now;
    }
    // 0.2 s of cooldown counted down over two 0.1 s frames, then one frame that only ends it.
    EXPECT_EQ(turnedAt, (std::vector<int>{0, 3, 6, 9}));
}

TEST(BuildingTool, OneGPressInCameraModeFlipsSnappingAndTilts) {
    // The G key does two jobs: it tilts the preview in both modes but flips snapping only in
    // camera mode. The modeless row stays false because it was false to begin with.
    const struct {
        bool withCamera;
        bool snappingAfter;
    } cases[] = {{true, false}, {false, false}};
    for (const auto& k : cases) {
        BuildScene scene;
        if (k.withCamera) BTS_Controller::EnableWIthCameraS();
        BTS_Controller::SetObjectS(scene.floor);
        scene.world.Frames(1);
        // Held for one frame, then released for another. A repeat would show: a second tilt makes
        // 90 degrees, and a second flip turns snapping back on.
        scene.world.input().Press("<Keyboard>/g");
        scene.world.Frames(1);
        scene.world.input().Release("<Keyboard>/g");
        scene.world.Frames(1);
        SCOPED_TRACE(k.withCamera ? "camera" : "modeless");
        EXPECT_EQ(BTS_Controller::IsMagnetEnabled.get(), k.snappingAfter)
            << "camera mode: on, flipped off; modeless: off, unchanged";
        EXPECT_LT(Quaternion::Angle(scene.preview()->transform().rotation(), Quaternion::Euler(45, 0, 0)),
                  0.01f);
    }
}

TEST(BuildingTool, StaticCopiesRegisterTheirMagnetsAndDynamicOnesFreezeBriefly) {
    BuildScene scene;
    std::vector<Transform*> built;
    // Stays connected next to the listener that Place adds for itself, so it collects both builds
    // in order.
    BTS_Controller::OnBuild->Add([&](Transform* t) { built.push_back(t); });
    GameObject& floor = scene.Place(*scene.floor, Vector3(0, 0, 0));
    // The floor's preview is still up with four magnets of its own; 4 and not 8 means that only
    // the copy registered.
    EXPECT_EQ(scene.registry->activeCount(), 4);
    EXPECT_EQ(scene.registry->searchedCount(), 4);
    EXPECT_FALSE(floor.GetComponent<BTS_Object>()->enabled()) << "a copy stays where it is put";

    GameObject& crate = scene.Place(*scene.crate, Vector3(10, 2, 0));
    EXPECT_EQ(scene.registry->activeCount(), 4) << "a dynamic copy registers nothing";
    Rigidbody* body = crate.GetComponent<Rigidbody>();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(crate.transform().position(), Vector3(10, 2, 0)) << "the copy takes the preview's pose";
    // Together with the two frames inside Place this is still short of 500 ms; the next 0.15 s
    // goes past it.
    scene.world.Seconds(0.4f);
    EXPECT_TRUE(body->isKinematic());
    scene.world.Seconds(0.15f);
    EXPECT_FALSE(body->isKinematic()) << "dynamic again after 500 ms";
    EXPECT_TRUE(scene.preview()->GetComponent<Rigidbody>()->isKinematic()) << "the preview stays kinematic";

    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0], &floor.transform());
    EXPECT_EQ(built[1], &crate.transform());
    EXPECT_EQ(crate.GetComponent<BTS_Object>()->selfTemplate(), nullptr) << "a copy is no preview";
}

TEST(BuildingTool, TheDestroyButtonAndDeleteActOnlyOnBuildables) {
    BuildScene scene;
    GameObject& floor = scene.Place(*scene.floor, Vector3(0, 0, 0));
    GameObject& wall = scene.world.Create("PlainWall");
    auto& plain = wall.AddComponent<BoxCollider>();
    // This collider sits on a child and is not in the piece's collider list, so the buildable has
    // to be found by going up the hierarchy.
    GameObject& child = scene.world.Create("Trim", &floor.transform());
    auto& trim = child.AddComponent<SphereCollider>();
    Ref<GameObject> floorRef(&floor), wallRef(&wall);

    const struct {
        Collider* looked;
        bool shown;
    } cases[] = {{nullptr, false}, {&plain, false}, {&trim, true}};
    // The rows share one scene and run in order: the floor and its trim must survive the first two
    // for the third to look at them.
    for (const auto& k : cases) {
        Korvane::CameraLookPoint::LookAtCollider = Ref<Collider>(k.looked);
        scene.world.Frames(1);
        EXPECT_EQ(scene.destroyButton->activeSelf(), k.shown);
        scene.tool->Destroy();
        scene.world.Frames(1);
        EXPECT_TRUE(wallRef) << "never a plain object";
    }
    EXPECT_FALSE(floorRef) << "a collider below a buildable deletes the whole piece";
    scene.world.Frames(2);
    EXPECT_EQ(scene.registry->activeCount(), 0) << "its magnets leave the registry";
}

TEST(BuildingTool, ABotPreviewIsMarkedBeforeItWakesAndItsBrainIsSwitchedOff) {
    BuildScene scene;
    BTS_Controller::SetObjectS(scene.bot);
    BTS_Object* preview = scene.preview();
    ASSERT_NE(preview, nullptr);
    auto* brain = preview->GetComponent<NotingBot>();
    EXPECT_TRUE(brain->wokeAsPreview);
    EXPECT_EQ(brain->calls, (std::vector<const char*>{"Deactivate", "SetToPreview", "KillRagdoll"}));
    // The fixture never lists this capsule in `_colliders`, so switching it off cannot depend on
    // the template having done so.
    EXPECT_FALSE(preview->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_TRUE(preview->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(BTS_Controller::IsFullEnabled()) << "a bot from the picker enters the modeless mode";
    EXPECT_FALSE(BTS_Controller::IsMagnetEnabled.get());
    EXPECT_FALSE(scene.magnetsButton->activeSelf());
    EXPECT_EQ(preview->transform().parent(), nullptr) << "the holder it was built under is gone";
}

TEST(BuildingTool, ChoosingNothingRemovesThePreviewAndItsButtons) {
    BuildScene scene;
    BTS_Controller::SetObjectS(scene.floor);
    Ref<BTS_Object> preview(scene.preview());
    EXPECT_TRUE(scene.buildButton->activeSelf());
    // Null is a valid choice meaning nothing, and it removes the preview at once, without a frame
    // in between.
    BTS_Controller::SetObjectS(nullptr);
    EXPECT_FALSE(preview);
    EXPECT_EQ(scene.preview(), nullptr);
    EXPECT_FALSE(scene.buildButton->activeSelf());
    EXPECT_FALSE(scene.rotationButton->activeSelf());
    // Both calls must cope with there being no preview. With one present, the full axis value
    // below would start the cooldown.
    scene.tool->Build();
    scene.tool->Rotate(1, 0);
    EXPECT_EQ(scene.tool->rotationCooldown, 0) << "nothing to turn";
}

TEST(BuildingTool, ChoosingTheSameRecordTwiceKeepsItSelectedAndAnotherOneDeselectsIt) {
    BuildScene scene;
    Korvane::Prop floorRecord, crateRecord;
    floorRecord.ItemTemplate = scene.floor;
    crateRecord.ItemTemplate = scene.crate;
    // Set on the prototype, so that the previews made from the template carry the record.
    World::Current().Prototype(*scene.floor).GetComponent<BTS_Object>()->Data = &floorRecord;
    World::Current().Prototype(*scene.crate).GetComponent<BTS_Object>()->Data = &crateRecord;
    // Selecting a record also chooses its template: a preview exists afterwards with no SetObjectS
    // call.
    floorRecord.Select();
    EXPECT_EQ(scene.preview()->Data, &floorRecord) << "the preview carries its record";
    // A second choice of the same record must not act as a toggle.
    floorRecord.Select();
    EXPECT_TRUE(floorRecord.IsSelected());
    crateRecord.Select();
    EXPECT_FALSE(floorRecord.IsSelected());
    EXPECT_TRUE(crateRecord.IsSelected());
}

} // namespace
