// The HUD as a player sees it, in the game scene at the window sizes players use: the buttons,
// panels and texts do not lie over each other, with or without the touch layout, and the touch
// layout leaves one button per action on the screen.
#include "content/TouchControls.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "interface/controls/BTSButton.h"
#include "interface/controls/ExitButton.h"
#include "tests/content/GameSession.h"
#include "weapons/ultimates/UltimateButton.h"

#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <vector>

using namespace engine;
using content::testing::GameSession;

namespace {

// What a player reads or presses: each is one block on the screen, whatever lies inside it.
const std::vector<std::string_view> kControls = {
    // desktop HUD
    "Vitals", "JumpEnergy", "QuickBar", "Open", "Build", "RewardedOffer", "DelayedOffer", "DeliveryLabel",
    "DeliveryCount", "UltimateButton",
    // touch layout
    "MoveStick", "JumpButton", "HitButton", "RagdollButton", "BuildButton", "BuildModeButton", "ExitButton"};

struct Block {
    std::string name;
    float left, bottom, right, top;
};

// Every active control's screen rectangle (pixels, bottom-left origin).
std::vector<Block> Blocks() {
    std::vector<RectTransform*> rects;
    World::Current().FindObjectsOfType(rects);
    std::vector<Block> blocks;
    for (RectTransform* rect : rects) {
        const std::string& name = rect->gameObject().name();
        if (std::find(kControls.begin(), kControls.end(), name) == kControls.end()) continue;
        // A canvas is the whole screen, whatever it is named after.
        if (!rect->gameObject().transform().parent()) continue;
        const auto corners = rect->GetWorldCorners();
        blocks.push_back({name, corners[0].x, corners[0].y, corners[2].x, corners[2].y});
    }
    return blocks;
}

std::vector<std::string> Overlaps(const std::vector<Block>& blocks) {
    std::vector<std::string> found;
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j) {
            const Block& a = blocks[i];
            const Block& b = blocks[j];
            // Half a pixel of touching edges is not an overlap a player sees.
            const float wide = std::min(a.right, b.right) - std::max(a.left, b.left);
            const float high = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
            if (wide > 0.5f && high > 0.5f) found.push_back(fmt::format("{} over {}", a.name, b.name));
        }
    return found;
}

TEST(HudLayout, NoControlLiesOverAnotherAtAnyWindowSizeWithOrWithoutTouch) {
    struct Case {
        int width, height;
        bool touch;
    };
    for (Case c : {Case{2400, 1080, true}, Case{1280, 720, true}, Case{640, 360, true},
                   Case{1280, 720, false}, Case{960, 540, false}, Case{640, 360, false}}) {
        SCOPED_TRACE(fmt::format("{}x{}{}", c.width, c.height, c.touch ? " touch" : ""));
        Screen::SetResolution(c.width, c.height);
        {
            GameSession g;
            content::SetTouchControls(c.touch);
            g.Boot();
            g.Run(0.5f);
            // The Exit button shows only while a titan stands; its place must be free then too.
            if (c.touch) {
                EXPECT_NE(ExitButton::Instance(), nullptr);
                if (ExitButton::Instance()) ExitButton::Instance()->gameObject().SetActive(true);
            }
            World::Current().System<UISystem>().UpdateLayout(true);
            const std::vector<Block> blocks = Blocks();
            EXPECT_GE(blocks.size(), c.touch ? 16u : 9u) << "the HUD is on screen";
            for (const std::string& overlap : Overlaps(blocks))
                ADD_FAILURE() << overlap;

            std::vector<Korvane::UltimateButton*> ultimates;
            World::Current().FindObjectsOfType(ultimates);
            EXPECT_EQ(ultimates.size(), 1u) << "one Ultimate button on the screen";
            std::vector<BTSButton*> buildModes;
            World::Current().FindObjectsOfType(buildModes);
            const auto hudBuild =
                std::count_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.name == "Build"; });
            EXPECT_EQ(static_cast<long>(buildModes.size()) + hudBuild, 1) << "one button enters build mode";
        }
        content::SetTouchControls(false);
    }
    Screen::SetResolution(1280, 720);
}

// The rewarded offer says one thing at a time (the take, "no ad ready", the countdown), from
// the first frame on, and the quick bar's slot shows the grab hand's picture, not a blank.
TEST(HudLayout, TheAdOfferShowsOneTextAtATimeAndTheGrabHandSlotItsIcon) {
    GameSession g;
    content::SetTouchControls(true);
    g.Boot();
    GameObject* offer = World::Current().FindObjectByName("RewardedOffer");
    ASSERT_NE(offer, nullptr);
    int worst = 1;
    g.Run(3, [&] {
        int shown = 0;
        for (int i = 0; i < offer->transform().childCount(); ++i)
            shown += offer->transform().GetChild(i)->gameObject().activeSelf() ? 1 : 0;
        worst = std::max(worst, shown);
    });
    EXPECT_EQ(worst, 1) << "two of the offer's texts on screen at once";

    std::vector<Image*> images;
    World::Current().FindObjectsOfType(images);
    const auto icon = std::find_if(images.begin(), images.end(), [](Image* image) {
        const Transform* slot = image->gameObject().transform().parent();
        return image->gameObject().name() == "Icon" && slot && slot->gameObject().name() == "Slot" &&
               image->color.a > 0;
    });
    ASSERT_NE(icon, images.end()) << "the grab hand's slot shows an icon";
    EXPECT_NE((*icon)->sprite(), nullptr) << "a picture, not a plain square";
    content::SetTouchControls(false);
}

} // namespace
