// Build mode in a real window (run under xvfb-run; skipped without a display): a floor placed
// on the foundation pad and a see-through wall preview snapped onto it. With
// KORVANE_BUILD_SHOT set, the picture is also copied there (docs/screenshot-build.png).
#include "character/inventory/InventoryController.h"
#include "content/Building.h"
#include "content/Content.h"
#include "engine/async/Behaviour.h"
#include "engine/camera/PanTilt.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "interface/inventory/InventoryPanel.h"
#include "tests/content/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"
#include "world/building/BTS_Object.h"
#include "world/building/BuildingTool.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace content::testing;
using namespace Korvane::Building;

namespace {

// Plays the player's part on a timetable of frames once the game scene is up.
class BuildScript final : public Behaviour {
public:
    int frame = 0;
    bool snapped = false;
    void Update() override {
        auto* tool = dynamic_cast<BuildingTool*>(BTS_Controller::Instance());
        if (!tool) return;
        ++frame;
        if (frame == 30) {
            BTS_Controller::EnableWIthCameraS();
            tool->_camera->transform().SetPosition(Vector3(content::kPadX - 2.5f, 3.2f, content::kPadZ - 9));
            tool->_cameraPanTilt->panAxis.value = 15;
            tool->_cameraPanTilt->tiltAxis.value = 32;
            BTS_Controller::SetObjectS(Korvane::InventoryController::GetItemS("prop_floor"));
            // The player closes the picker to see the level.
            if (tool->_inventoryPanel) tool->_inventoryPanel->gameObject().SetActive(false);
        }
        if (frame == 90) tool->Build();
        if (frame == 95) BTS_Controller::SetObjectS(Korvane::InventoryController::GetItemS("prop_wall"));
        if (frame > 95 && tool->currentPreviewObject())
            snapped = tool->currentPreviewObject()->nearestMagnets().distance <= BTS_Object::_magnetDistance;
    }
};

TEST(BuildingShot, APreviewSnapsOntoAPlacedFloor) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("buildshot");
    engine::testing::TestWorld world;
    content::RegisterAll();
    GameObject& script = GameObject::Create("BuildScript");
    world.world().DontDestroyOnLoad(script);
    auto& player = script.AddComponent<BuildScript>();
    world.world().LoadScene(content::kBootScene);
    WindowOptions options = ShotWindow(folder / "build.png", 200);
    ASSERT_EQ(RunWindowed(world.world(), options), 0);
    EXPECT_TRUE(player.snapped) << "the wall preview found the floor's magnets";
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    // The preview's see-through blue shows in the middle third of the view.
    const int width = image->width(), height = image->height();
    int blue = 0;
    for (int y = height / 3; y < 2 * height / 3; ++y)
        for (int x = width / 3; x < 2 * width / 3; ++x) {
            const Color32& pixel = image->pixels()[static_cast<size_t>(y * width + x)];
            if (pixel.b > 150 && pixel.b > pixel.r + 50 && pixel.g > pixel.r + 20) ++blue;
        }
    EXPECT_GT(blue, width * height / 300);
    KeepShot(options.screenshotPath, "KORVANE_BUILD_SHOT");
}

} // namespace
