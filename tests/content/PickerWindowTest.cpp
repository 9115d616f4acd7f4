// The item picker in a real window (run under xvfb-run; skipped without a display): the player
// frees the pointer with Tab, clicks the HUD's Weapons button with the mouse, clicks the pistol's
// tile and holds the pistol; the HUD stands where its layout puts it, scaled with the window, at
// two desktop sizes and a phone-shaped one. With KORVANE_PICKER_SHOT set, the picture of the open
// picker is also copied there (docs/screenshot-picker.png).
#include "character/inventory/InventoryDB.h"
#include "content/Content.h"
#include "content/WindowPlay.h"
#include "engine/core/GameObject.h"
#include "engine/render/PointerCapture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/render/WindowRunner.h"
#include "engine/ui/RectTransform.h"
#include "interface/inventory/FastSelectorPanel.h"
#include "interface/inventory/SelectableItemDefault.h"
#include "tests/content/GameSession.h"
#include "tests/content/WindowDriver.h"
#include "tests/support/TempFolder.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>

using namespace engine;
using content::testing::FakeMouse;
using content::testing::PrivateDisplay;
using content::testing::PushKey;

namespace {

Vector2 Centre(GameObject& object) {
    const auto corners = GetRectTransform(object).GetWorldCorners();
    return Vector2((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
}

// The HUD's Weapons button (the first opener on the picker's canvas).
GameObject* WeaponsOpener() {
    GameObject* picker = GameObject::Find("Picker");
    if (!picker) return nullptr;
    for (int i = 0; i < picker->transform().childCount(); ++i) {
        GameObject& child = picker->transform().GetChild(i)->gameObject();
        if (child.name() == "Open") return &child;
    }
    return nullptr;
}

Korvane::UI::SelectableItemDefault* Tile(std::string_view itemId) {
    std::vector<Korvane::UI::SelectableItemDefault*> tiles;
    World::Current().FindObjectsOfType(tiles);
    for (auto* tile : tiles)
        if (tile->gameObject().activeInHierarchy() && tile->itemData() && tile->itemData()->ItemId == itemId)
            return tile;
    return nullptr;
}

struct Size {
    int width, height;
};

class PickerWindow : public ::testing::TestWithParam<Size> {};

TEST_P(PickerWindow, TheMouseOpensThePickerAndPicksAWeaponAndTheHudKeepsItsPlaces) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    PrivateDisplay display("2400x1200x24");
    if (!display.ready()) GTEST_SKIP() << "no X server of its own (Xvfb) can start here";
    FakeMouse mouse;
    if (!mouse.ready()) GTEST_SKIP() << "the X server offers no XTest";
    const Size size = GetParam();
    engine::testing::TempFolder folder("pickerwindow");
    content::testing::GameSession game;
    content::testing::WindowInput input(game.world.world());
    content::RegisterAll();
    game.world.world().LoadScene(content::kBootScene);

    WindowOptions options;
    options.width = size.width;
    options.height = size.height;
    options.vsync = false;
    options.fixedFrameTime = 1.0f / 60.0f;
    options.frames = 240;
    content::ConnectWindowPlay(game.world.world(), options);

    const std::filesystem::path hudShot = folder / "hud.png";
    const std::filesystem::path pickerShot = folder / "picker.png";
    bool freed = false, openedByClick = false, hadTile = false;
    std::string held;
    bool onQuickBar = false, pistolFramed = false, grabFramed = true;
    Vector2 tileAt;
    options.afterFrame = [&](int frame) {
        RenderSystem& render = World::Current().System<RenderSystem>();
        if (frame == 70) render.CaptureScreenshot(hudShot);
        if (frame == 80) PushKey(SDLK_TAB, true);
        if (frame == 90) {
            PointerCapture* capture = PointerCapture::Current();
            freed = capture && !capture->captured();
            if (GameObject* opener = WeaponsOpener()) mouse.MoveTo(Centre(*opener));
        }
        if (frame == 94) mouse.Button(true);
        if (frame == 97) mouse.Button(false);
        if (frame == 110) {
            GameObject* window = GameObject::Find("PickerWindow");
            openedByClick = window && window->activeInHierarchy();
            if (auto* tile = Tile("pistol")) {
                hadTile = true;
                tileAt = Centre(tile->gameObject());
                mouse.MoveTo(tileAt);
            }
        }
        if (frame == 114) mouse.Button(true);
        if (frame == 117) mouse.Button(false);
        if (frame == 150) {
            // The pointer rests off the tiles for the picture.
            mouse.MoveTo(
                Vector2(static_cast<float>(size.width) * 0.5f, static_cast<float>(size.height) * 0.06f));
            render.CaptureScreenshot(pickerShot);
        }
        if (frame == 200) {
            auto* slot = Korvane::CharacterWeaponController::OfPlayer();
            if (slot && slot->Weapon && slot->Weapon->Data) held = slot->Weapon->Data->ItemId;
            auto framed = [](std::string_view id) {
                auto* tile = Tile(id);
                GameObject* frame = nullptr;
                for (int i = 0; tile && i < tile->transform().childCount(); ++i)
                    if (tile->transform().GetChild(i)->gameObject().name() == "Chosen")
                        frame = &tile->transform().GetChild(i)->gameObject();
                return frame && frame->activeSelf();
            };
            pistolFramed = framed("pistol");
            grabFramed = framed("grabHand");
            if (FastSelectorPanel* bar = FastSelectorPanel::Instance())
                for (const Ref<FastSelectorItem>& item : bar->_items)
                    onQuickBar |= item && item->WeaponData && item->WeaponData->ItemId == "pistol";
        }
    };
    ASSERT_EQ(RunWindowed(game.world.world(), options), 0);

    EXPECT_TRUE(freed) << "Tab frees the pointer for the HUD";
    EXPECT_TRUE(openedByClick) << "a click on the Weapons button opens the picker";
    ASSERT_TRUE(hadTile) << "the picker lists the pistol";
    EXPECT_EQ(held, "pistol") << "a click on its tile puts the pistol into the hands";
    EXPECT_TRUE(onQuickBar) << "and on the quick bar";
    EXPECT_TRUE(pistolFramed) << "its tile wears the chosen frame";
    EXPECT_FALSE(grabFramed) << "the grab hand's tile no more";

    // The HUD before the picker opened: the canvas scales with the window from 1280 x 720.
    auto hud = Texture::Load(hudShot);
    ASSERT_TRUE(hud);
    ASSERT_EQ(hud->width(), size.width);
    const float s = std::sqrt(size.width / 1280.0f * (size.height / 720.0f));
    auto pixel = [&](float x, float y) { return hud->GetPixel(static_cast<int>(x), static_cast<int>(y)); };
    auto red = [](Color32 p) { return p.r > 170 && p.g < 110 && p.b < 110; };
    auto green = [](Color32 p) { return p.g > p.r + 110 && p.g > p.b + 60; };
    auto dark = [](Color32 p) { return p.r < 70 && p.g < 70 && p.b < 80; };
    // The full health bar, bottom left: 236 wide from 28, 14 high from 60 (reference pixels).
    for (float x : {30.0f, 146.0f, 261.0f})
        EXPECT_TRUE(red(pixel(x * s, 67 * s))) << "health bar at " << x;
    EXPECT_FALSE(red(pixel(268 * s, 67 * s))) << "the bar ends where the layout ends it";
    EXPECT_FALSE(red(pixel(146 * s, 79 * s))) << "the bar is 14 reference pixels high";
    // The Weapons button, top left: 104 x 38 from (16, 80) below the top edge.
    const float top = static_cast<float>(size.height);
    for (Vector2 at : {Vector2(19, 83), Vector2(117, 83), Vector2(19, 115), Vector2(117, 115)})
        EXPECT_TRUE(dark(pixel(at.x * s, top - at.y * s)))
            << "Weapons button corner " << at.x << ", " << at.y;
    // The ultimate button, bottom right, whole on the screen: 86 x 86, 24 from the right edge.
    const float right = static_cast<float>(size.width);
    EXPECT_TRUE(green(pixel(right - 27 * s, 163 * s))) << "its right edge is on the screen";
    EXPECT_TRUE(green(pixel(right - 107 * s, 163 * s)));
    EXPECT_FALSE(green(pixel(right - 18 * s, 163 * s)));

    // The picker's picture: the window in the middle, the pistol's tile showing its icon.
    auto picker = Texture::Load(pickerShot);
    ASSERT_TRUE(picker);
    int iconPixels = 0;
    for (int y = -20; y < 40; ++y)
        for (int x = -30; x < 30; ++x) {
            const Color32 p =
                picker->GetPixel(static_cast<int>(tileAt.x) + x, static_cast<int>(tileAt.y) + y);
            // The tile is a flat blue grey; the icon's metal and grip are not.
            if (std::abs(p.r - 46) + std::abs(p.g - 54) + std::abs(p.b - 71) > 60) ++iconPixels;
        }
    EXPECT_GT(iconPixels, 150) << "the pistol's tile shows its icon";
    if (const char* keep = std::getenv("KORVANE_PICKER_SHOT"); keep && size.width == 1280)
        std::filesystem::copy_file(pickerShot, keep, std::filesystem::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PickerWindow,
                         ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{2400, 1080}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.width, info.param.height);
                         });

} // namespace
