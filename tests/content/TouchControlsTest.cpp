// The touch layout and the review prompt played in the game scene: fingers on the stick and the
// buttons move and jump the player; the finished delivery task offers the prompt once.
#include "content/TouchControls.h"
#include "content/LevelMechanisms.h"
#include "content/ReviewPrompt.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "interface/controls/ExitButton.h"
#include "interface/controls/HitButtonSettings.h"
#include "interface/popup/InAppReviewManager.h"
#include "tests/content/GameSession.h"

#include <string>

using namespace engine;
using content::testing::GameSession;
using M = content::MechanismsLayout;

namespace {

GameObject& Named(std::string_view name) {
    GameObject* object = GameObject::Find(name);
    if (!object) ADD_FAILURE() << "no object named " << name;
    return *object;
}

// The object's x and y serve directly as pointer coordinates, so this suits interface objects,
// whose positions are laid out on the screen, and not things standing in the level.
Vector2 ScreenOf(std::string_view name) {
    const Vector3 at = Named(name).transform().position();
    return Vector2(at.x, at.y);
}

// Looked up on every call, since each test, and each pass of the first one, boots a session of its
// own.
UISystem& Ui() {
    return World::Current().System<UISystem>();
}

TEST(TouchControls, OnlyWithTheTouchOptionTheLayoutIsInTheScene) {
    for (bool touch : {false, true}) {
        GameSession g;
        // Set before Boot, because the scene is built there, and set in both passes so that the
        // false case does not depend on what an earlier test left behind.
        content::SetTouchControls(touch);
        g.Boot();
        g.Run(0.5f);
        EXPECT_EQ(GameObject::Find("TouchControls") != nullptr, touch);
        EXPECT_EQ(Korvane::HitButtonSettings::Instance() != nullptr, touch);
    }
}

TEST(TouchControls, AFingerOnTheStickRunsThePlayerAndTheJumpButtonJumpsIt) {
    GameSession g;
    content::SetTouchControls(true);
    g.Boot();
    g.Run(1.5f);
    EXPECT_EQ(Named("HitButton").GetComponentInChildren<Text>()->text(), "Grab") << "the grab hand's caption";
    ASSERT_NE(ExitButton::Instance(), nullptr);
    EXPECT_FALSE(ExitButton::Instance()->gameObject().activeSelf()) << "no titan ridden";

    // Push the stick all the way up: the player runs forward, away from where it stood.
    const Vector3 start = g.position();
    const Vector2 knob = ScreenOf("MoveKnob");
    Ui().SetPointer(0, knob, true);
    g.Run(0.05f);
    // The finger slides up by 15 a step, from 15 at step 1 to 150 at step 10, over a sixth of a
    // second, so the stick sees a drag that began on the knob rather than a touch landing far from
    // it.
    for (int step = 1; step <= 10; ++step) {
        Ui().SetPointer(0, knob + Vector2(0, 15.0f * step), true);
        g.Run(1.0f / 60);
    }
    g.Run(1.5f);
    const Vector3 ran = g.position() - start;
    // Height is left out, so only ground covered counts as running.
    EXPECT_GT(Vector2(ran.x, ran.z).Magnitude(), 3) << "the stick moves the player";
    // Lifted where the drag ended, 150 above the knob, and only then removed, so the interface
    // gets the release before the pointer is gone.
    Ui().SetPointer(0, knob + Vector2(0, 150), false);
    Ui().RemovePointer(0);
    g.Run(1);
    // The player has a second to come to rest first; the half second after that must show hardly
    // any movement.
    const Vector3 stopped = g.position();
    g.Run(0.5f);
    EXPECT_LT((g.position() - stopped).Magnitude(), 0.5f) << "letting go stops it";

    // A tap on Jump lifts it off the ground.
    const float ground = g.position().y;
    // Sampled both while the button is held and after release, since the top of the jump may fall
    // in either stretch. Starting from the ground height means a jump that never happens fails the
    // check.
    float highest = ground;
    const Vector2 jump = ScreenOf("JumpButton");
    Ui().SetPointer(1, jump, true);
    g.Run(0.15f, [&] { highest = std::max(highest, g.position().y); });
    Ui().SetPointer(1, jump, false);
    Ui().RemovePointer(1);
    g.Run(1, [&] { highest = std::max(highest, g.position().y); });
    EXPECT_GT(highest, ground + 0.5f);
}

TEST(ReviewPrompt, TheFinishedDeliveryOffersTheReviewOnceAndRateOpensTheStorePage) {
    GameSession g;
    // The recorder takes the place of the real link opener before the game boots, so the store
    // page is noted down and no browser is started.
    auto& links = Services::Current().SetLinks(std::make_unique<RecordingExternalLinks>());
    // The current settings are copied and one field is changed, which leaves the rest of the
    // platform configuration as it was.
    PlatformConfig config = Services::Current().config();
    config.storePageUrl = "https://store.example/korvane";
    Services::Current().SetConfig(config);
    g.Boot();
    g.Run(1.5f);
    EXPECT_EQ(GameObject::Find("ReviewPrompt"), nullptr) << "nothing asks before the task is done";

    for (int i = 1; i <= M::kDeliveries; ++i) {
        // Crate names count from 1. Each is set 2 above the bay, stopped so that it drops straight
        // in, and given 1.3 seconds before the next one arrives.
        Rigidbody& crate = *Named("DeliveryCrate" + std::to_string(i)).GetComponent<Rigidbody>();
        crate.SetPosition(M::kBay + Vector3(0, 2, 0));
        crate.SetVelocity(Vector3::zero);
        g.Run(1.3f);
    }
    ASSERT_TRUE(g.RunUntil([] { return GameObject::Find("ReviewPanel") != nullptr; }, 3))
        << "the prompt opens";
    g.Run(0.5f);
    // Press and release are separated by a short run so that frames pass with the button down;
    // both set in the same frame could go unseen as a click.
    Ui().SetPointer(0, ScreenOf("RateButton"), true);
    g.Run(0.05f);
    Ui().SetPointer(0, ScreenOf("RateButton"), false);
    g.Run(0.1f);
    // Comparing the whole list also catches a second opening of the page, not just a missing one.
    EXPECT_EQ(links.opened(), std::vector<std::string>{"https://store.example/korvane"})
        << "the desktop has no review ticket: the store page";
    g.Run(2);
    EXPECT_EQ(GameObject::Find("ReviewPrompt"), nullptr) << "closed";
    EXPECT_EQ(Prefs::GetInt("ReviewPromptOffered"), 1);

    // Called directly instead of delivering the crates again. The stored flag is already 1 here,
    // and the prompt must not appear even though the same session is still running.
    content::BuildReviewPrompt(); // the task completing again (a later run replays it)
    EXPECT_EQ(GameObject::Find("ReviewPrompt"), nullptr) << "offered once per installation";
}

} // namespace
