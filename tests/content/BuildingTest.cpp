// Build mode in the game scene, played through its keys: a floor on the foundation pad, a
// wall snapped onto the floor, the wall deleted under the crosshair, and out again.
#include "content/Building.h"
#include "character/camera/CameraLookPoint.h"
#include "character/inventory/InventoryController.h"
#include "character/player/CharacterInput.h"
#include "engine/camera/PanTilt.h"
#include "engine/core/GameObject.h"
#include "tests/content/GameSession.h"
#include "world/building/BTS_LocalMagnets.h"
#include "world/building/BTS_MagnetsList.h"
#include "world/building/BTS_Object.h"
#include "world/building/BuildingTool.h"

#include <algorithm>

using namespace engine;
using namespace Korvane::Building;
using content::testing::GameSession;

namespace {

// Adds build-mode steps to the booted game. The tool pointer is null until the test sets it after
// Boot, and Look needs it set.
struct BuildSession : GameSession {
    BuildingTool* tool = nullptr;

    // The key is held for one frame and up for the next, so a second tap of the same key counts as
    // a new press.
    void Tap(const char* key) {
        input().Press(key);
        world.Frames(1);
        input().Release(key);
        world.Frames(1);
    }
    // Points the build camera from `from` with the given pan and tilt, and lets the view ray follow.
    void Look(const Vector3& from, float pan, float tilt) {
        tool->_camera->transform().SetPosition(from);
        tool->_cameraPanTilt->panAxis.value = pan;
        tool->_cameraPanTilt->tiltAxis.value = tilt;
        world.Frames(60);
    }
    // Returns world positions by value, so the list does not follow the piece if it moves later.
    // The piece must carry a BTS_LocalMagnets, as the result of GetComponent is used unchecked.
    std::vector<Vector3> MagnetsOf(GameObject& piece) {
        std::vector<Vector3> at;
        auto* set = piece.GetComponent<BTS_LocalMagnets>();
        for (auto& magnet : set->_localMagnets)
            at.push_back(magnet->transform().position());
        return at;
    }
};

TEST(Building, AFloorOnThePadAWallSnappedToItTheWallDeletedAndOut) {
    BuildSession session;
    session.Boot();
    session.tool = dynamic_cast<BuildingTool*>(BTS_Controller::Instance());
    ASSERT_NE(session.tool, nullptr) << "the game scene holds the building tool";
    std::vector<Transform*> placed;
    // Collects pieces in the order they are built: placed[0] is the floor and placed[1] the wall.
    // Its size also shows that one tap built exactly one piece.
    BTS_Controller::OnBuild->Add([&](Transform* t) { placed.push_back(t); });
    auto* input = Korvane::CharacterInput::Player();
    ASSERT_NE(input, nullptr);

    BTS_Controller::EnableWIthCameraS();
    EXPECT_TRUE(BTS_Controller::IsFullEnabled());
    EXPECT_FALSE(input->enabled()) << "the build camera has the controls";
    // Tilted 60 degrees down from height 8, the view reaches 8 / tan 60 = 4.6 ahead, so at height
    // 0 it lands about 0.6 past kPadZ.
    session.Look(Vector3(content::kPadX, 8, content::kPadZ - 4), 0, 60);
    EXPECT_EQ(Korvane::CameraLookPoint::LookAtCollider->get()->gameObject().name(), "Slab");

    BTS_Controller::SetObjectS(Korvane::InventoryController::GetItemS("prop_floor"));
    session.world.Frames(4);
    BTS_Object* preview = session.tool->currentPreviewObject();
    ASSERT_NE(preview, nullptr);
    EXPECT_LE(preview->nearestMagnets().distance, BTS_Object::_magnetDistance)
        << "the pad's magnets are near";
    session.Tap("<Keyboard>/f");
    ASSERT_EQ(placed.size(), 1u);
    GameObject& floor = placed[0]->gameObject();
    session.world.Frames(2);

    BTS_Controller::SetObjectS(Korvane::InventoryController::GetItemS("prop_wall"));
    // From 6 above the floor piece the view reaches 6 / tan 60 = 3.46 ahead, which nearly cancels
    // the -3.5 offset: the crosshair rests on the middle of the piece.
    session.Look(floor.transform().position() + Vector3(0, 6, -3.5f), 0, 60);
    session.Tap("<Keyboard>/f");
    ASSERT_EQ(placed.size(), 2u);
    GameObject& wall = placed[1]->gameObject();
    // The first entry of the wall's magnet list is taken as its foot, so the order of that list
    // matters here. Which floor magnet it meets is left open.
    const Vector3 foot = wall.GetComponent<BTS_LocalMagnets>()->_localMagnets[0]->transform().position();
    const auto floorMagnets = session.MagnetsOf(floor);
    EXPECT_TRUE(std::any_of(floorMagnets.begin(), floorMagnets.end(), [&](const Vector3& m) {
        return m == foot;
    })) << "the wall's foot sits on a magnet of the floor";

    // Face the wall from 5 m and delete it.
    const Vector3 wallAt = wall.transform().position();
    // Taken while both pieces exist, because the plain references must not be used once a piece is
    // destroyed, while a Ref can still be tested.
    Ref<GameObject> wallRef(&wall), floorRef(&floor);
    // Stepping back along the wall's forward and panning to its own yaw makes the view face it
    // however it snapped. At yaw 0 the camera stands at z - 5 with pan 0.
    session.Look(wallAt - wall.transform().forward() * 5, wall.transform().eulerAngles().y, 0);
    EXPECT_TRUE(session.tool->_destroyButton->activeSelf()) << "the crosshair is on a buildable";
    session.Tap("<Keyboard>/x");
    session.world.Frames(1);
    EXPECT_FALSE(wallRef);
    EXPECT_TRUE(floorRef);

    session.Tap("<Keyboard>/j");
    EXPECT_FALSE(BTS_Controller::IsFullEnabled());
    EXPECT_TRUE(input->enabled());
    EXPECT_EQ(session.tool->currentPreviewObject(), nullptr);
    EXPECT_EQ(session.world.log().Count(LogLevel::Error), 0);
}

} // namespace
