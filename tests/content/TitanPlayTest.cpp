// The walking titan in the game scene: the player walks into its pad, rides it through the
// bay, jumps and slams down among bots, punches one and gets off with Exit. With a display
// (xvfb-run) the ride is also taken as a picture; with KORVANE_SHOT_OUT set it is written
// there (how docs/screenshot-titan.png is made).
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotMovement.h"
#include "actors/bots/BotRagdollController.h"
#include "actors/titans/TitanAttackController.h"
#include "actors/titans/TitanController.h"
#include "actors/titans/TitanFlyingController.h"
#include "character/player/CurrentPlayerInstance.h"
#include "content/TitanBay.h"
#include "content/Titans.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "tests/content/GameSession.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>

#include <vector>

using namespace engine;
using namespace Korvane;
using content::TitansLayout;
using content::testing::GameSession;

namespace {

struct Ride : GameSession {
    TitanController* titan = nullptr;

    void Start() {
        Boot();
        GameObject* object = GameObject::Find("Titan");
        ASSERT_NE(object, nullptr);
        titan = object->GetComponent<TitanController>();
        ASSERT_NE(titan, nullptr);
    }
    Vector3 TitanAt() const { return titan->rigidbody()->position(); }
    bool Riding() const {
        return CurrentPlayerInstance::Instance() == titan->GetComponent<CurrentPlayerInstance>();
    }
    std::vector<Bots::BotBehaviour*> Bots() const {
        std::vector<Bots::BotBehaviour*> bots;
        World::Current().FindObjectsOfType(bots);
        std::erase_if(bots, [](Bots::BotBehaviour* bot) {
            return !Pool::IsSpawned(bot->gameObject()) || !bot->BotHealth() || bot->BotHealth()->IsDead;
        });
        return bots;
    }
    // Puts the living bots `distance` ahead of the titan, side by side.
    std::vector<Bots::BotBehaviour*> BotsAhead(float distance) {
        std::vector<Bots::BotBehaviour*> bots = Bots();
        const Vector3 forward = titan->rigidbody()->rotation() * Vector3::forward;
        const Vector3 right = Vector3::Cross(Vector3::up, forward);
        for (size_t i = 0; i < bots.size(); ++i) {
            // A row centred ahead, however many bots there are (a lone one stands straight ahead).
            const float across = static_cast<float>(i) - static_cast<float>(bots.size() - 1) / 2;
            Vector3 at = TitanAt() + forward * distance + right * across * 1.2f;
            at.y = 0;
            bots[i]->_movement->Warp(at);
        }
        return bots;
    }
    void Board() {
        const Vector3 pad = TitansLayout::kWalker + Vector3(0, 1, -TitansLayout::kBoardingPad.z);
        body().SetPosition(pad + Vector3(0, 0, -3));
        body().SetVelocity(Vector3::zero);
        Run(1.2f);
        input().Press("<Keyboard>/w");
        ASSERT_TRUE(RunUntil([&] { return Riding(); }, 4)) << "walking into the pad boards the titan";
        input().Release("<Keyboard>/w");
    }
    void Tap(const char* key) {
        input().Press(key);
        world.Frames(2);
        input().Release(key);
        world.Frames(1);
    }
};

} // namespace

TEST(TitanInLevel, BoardWalkJumpAndSlamAmongBotsPunchAndLeave) {
    Ride g;
    g.Start();
    ASSERT_TRUE(g.RunUntil([&] { return g.Bots().size() >= 3; }, 4)) << "the crowd is out";

    // Walk north into the pad in front of the titan (it faces south).
    g.Board();
    ASSERT_TRUE(g.Riding());
    EXPECT_FALSE(g.character->gameObject().activeSelf());
    g.Run(1.2f);

    // Walk it through the bay.
    const Vector3 before = g.TitanAt();
    g.input().Press("<Keyboard>/w");
    g.Run(1.5f);
    g.input().Release("<Keyboard>/w");
    g.Run(0.8f);
    EXPECT_GT(Vector3::Distance(g.TitanAt(), before), 4) << "it walks where the view looks";

    // Up into the high hover, bots gathered below, then down onto them.
    g.Tap("<Keyboard>/space");
    ASSERT_TRUE(g.RunUntil([&] { return g.titan->StateMachine.IsIn<TitanController::HoverState>(); }, 2));
    g.Run(1.5f);
    EXPECT_GT(g.TitanAt().y, TitansLayout::kRaisedHover - 1);
    std::vector<Bots::BotBehaviour*> under = g.BotsAhead(1.5f);
    ASSERT_FALSE(under.empty());
    // Knocked over already, so their bones take the slam's whole push (a standing bot's are
    // still animated when it lands, and go limp after).
    for (auto* bot : under)
        bot->StartRagdoll();
    std::vector<int> hp;
    for (auto* bot : under)
        hp.push_back(bot->BotHealth()->HP);
    g.Tap("<Keyboard>/space");
    EXPECT_TRUE(g.titan->StateMachine.IsIn<TitanController::FallState>());
    ASSERT_TRUE(g.RunUntil([&] { return !g.titan->StateMachine.IsIn<TitanController::FallState>(); }, 3))
        << "it lands";
    int hurt = 0;
    for (size_t i = 0; i < under.size(); ++i)
        hurt += (under[i]->BotHealth()->IsDead || under[i]->BotHealth()->HP < hp[i]) ? 1 : 0;
    EXPECT_GT(hurt, 0) << "the slam reaches the bots around it";
    // It knocks them over where it lands rather than throwing them out of the level: every
    // bone takes the push whatever it weighs, and at 500 a whole bot left at about 100 m/s.
    const Vector3 landed = g.TitanAt();
    std::vector<Bots::BotBehaviour*> caught;
    for (auto* bot : under) {
        const Rigidbody* hips = bot->_ragdoll ? bot->_ragdoll->Hips() : nullptr;
        if (hips && !hips->isKinematic() &&
            Vector3::Distance(hips->position(), landed) < TitansLayout::kSlamRadius)
            caught.push_back(bot);
    }
    EXPECT_FALSE(caught.empty()) << "the slam knocks the bots under it over";
    g.Run(2);
    for (auto* bot : caught) {
        if (!Pool::IsSpawned(bot->gameObject())) continue; // broken up
        const Rigidbody* hips = bot->_ragdoll->Hips();
        if (!hips || hips->isKinematic()) continue;
        Vector3 off = hips->position() - landed;
        off.y = 0;
        EXPECT_LT(off.Magnitude(), 2 * TitansLayout::kSlamRadius) << bot->gameObject().name();
        EXPECT_LT(hips->velocity().Magnitude(), 10) << bot->gameObject().name();
    }

    // A punch at a bot in front.
    // The slam's victims lie where they fell until they go back to the pool, and fresh bots come.
    g.Run(10);
    ASSERT_TRUE(g.RunUntil([&] { return g.Bots().size() >= 3; }, 6)) << "the crowd is out again";
    std::vector<Bots::BotBehaviour*> ahead = g.BotsAhead(2.6f);
    ASSERT_FALSE(ahead.empty());
    hp.clear();
    for (auto* bot : ahead)
        hp.push_back(bot->BotHealth()->HP);
    g.Tap("<Keyboard>/leftCtrl");
    EXPECT_TRUE(g.titan->IsMovementLocked());
    g.Run(1);
    hurt = 0;
    for (size_t i = 0; i < ahead.size(); ++i)
        hurt += (ahead[i]->BotHealth()->IsDead || ahead[i]->BotHealth()->HP < hp[i]) ? 1 : 0;
    EXPECT_GT(hurt, 0) << "the punch lands";
    g.Run(1.5f);

    // Exit: the character is back beside the parked titan.
    g.Tap("<Keyboard>/j");
    EXPECT_FALSE(g.Riding());
    EXPECT_TRUE(g.character->gameObject().activeSelf());
    EXPECT_TRUE(g.titan->rigidbody()->isKinematic());
    g.Run(0.5f);
    EXPECT_LT(Vector3::Distance(g.position(), g.TitanAt()), 6) << "put down at the exit point";
}

TEST(TitanInLevel, TheFlyingTitanClimbsWhileJumpIsHeldAndSettlesWhenLetGo) {
    GameSession g;
    g.Boot();
    auto* flyer = GameObject::Find("FlyingTitan")->GetComponent<TitanFlyingController>();
    ASSERT_NE(flyer, nullptr);
    const Vector3 pad = TitansLayout::kFlyer + Vector3(0, 1, -TitansLayout::kBoardingPad.z);
    g.body().SetPosition(pad + Vector3(0, 0, -3));
    g.body().SetVelocity(Vector3::zero);
    g.Run(1.2f);
    g.input().Press("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return flyer->IsRidden(); }, 4)) << "its pad boards it";
    g.input().Release("<Keyboard>/w");
    g.Run(3);
    const float hover = flyer->rigidbody()->position().y;
    EXPECT_GT(hover, 3) << "it rests in its hover";
    g.input().Press("<Keyboard>/space");
    g.Run(1.5f);
    EXPECT_TRUE(flyer->IsThrusting());
    EXPECT_GT(flyer->rigidbody()->position().y, hover + 2) << "it climbs while Space is held";
    g.input().Release("<Keyboard>/space");
    g.Run(5);
    EXPECT_FALSE(flyer->IsThrusting());
    EXPECT_NEAR(flyer->rigidbody()->position().y, hover, 1) << "and settles back";
    g.input().Press("<Keyboard>/j");
    g.Run(0.2f);
    g.input().Release("<Keyboard>/j");
    EXPECT_FALSE(flyer->IsRidden());
    EXPECT_NEAR(flyer->rigidbody()->position().y, 0, 0.05f) << "parked on the ground";
}

// Left where the player got off, but never out of the level: walked off and left in the bay it
// stays put; flown out over the east wall (where there is no floor) or put out there parked, it
// is back in its place within a second and a half, ridden or not; left with its pad in a wall,
// it goes back at once.
TEST(TitanInLevel, ItStaysWhereItIsLeftButALevelLeftBehindSendsItBackToItsBay) {
    Ride g;
    g.Start();
    auto* bay = g.titan->GetComponent<content::TitanBay>();
    ASSERT_NE(bay, nullptr);
    g.Board();
    g.Run(1.2f);
    g.input().Press("<Keyboard>/w");
    g.Run(1.5f);
    g.input().Release("<Keyboard>/w");
    g.Run(0.8f);
    g.Tap("<Keyboard>/j");
    ASSERT_FALSE(g.Riding());
    const Vector3 left = g.TitanAt();
    g.Run(2);
    EXPECT_GT(Vector3::Distance(left, TitansLayout::kWalker), 4) << "it was walked off its place";
    EXPECT_LT(Vector3::Distance(g.TitanAt(), left), 0.05f) << "and stays where it was left";
    EXPECT_GT(bay->ControlZonesCount(), 0) << "inside the legal play area";

    auto backInTheBay = [&] {
        Vector3 off = g.TitanAt() - TitansLayout::kWalker;
        off.y = 0;
        return off.Magnitude() < 0.5f;
    };
    const Vector3 outside(34, 3, 18); // beyond the east wall, over no floor
    struct Case {
        const char* what;
        bool ridden;
    };
    for (const Case& c : {Case{"ridden", true}, Case{"parked", false}}) {
        SCOPED_TRACE(c.what);
        if (c.ridden) {
            g.body().SetPosition(g.TitanAt() + g.titan->rigidbody()->rotation() * Vector3(0, 1, 6));
            g.Run(1.6f); // the pad's cooldown
            g.input().Press("<Keyboard>/s");
            ASSERT_TRUE(g.RunUntil([&] { return g.Riding(); }, 4)) << "boarded again where it was left";
            g.input().Release("<Keyboard>/s");
        }
        g.titan->rigidbody()->SetPosition(outside);
        g.Run(0.5f);
        EXPECT_FALSE(backInTheBay()) << "a moment outside is forgiven";
        ASSERT_TRUE(g.RunUntil(backInTheBay, 1.5f)) << "back in the bay";
        EXPECT_EQ(g.Riding(), c.ridden) << "the ride goes on";
        g.Run(1);
        EXPECT_TRUE(backInTheBay());
        EXPECT_NEAR(g.TitanAt().y, c.ridden ? TitansLayout::kGroundHover : 0, 0.15f) << "on its feet";
        if (c.ridden) {
            g.Tap("<Keyboard>/j");
            ASSERT_FALSE(g.Riding());
            g.Run(1.6f);
        }
    }

    // Left nose to the east wall, its pad in the wall where nobody can walk into it.
    g.body().SetPosition(TitansLayout::kWalker + Vector3(0, 1, -6));
    g.input().Press("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return g.Riding(); }, 4));
    g.input().Release("<Keyboard>/w");
    g.titan->rigidbody()->SetPosition(Vector3(28.2f, TitansLayout::kGroundHover, 40));
    g.titan->rigidbody()->SetRotation(Quaternion::Euler(0, 90, 0));
    g.Run(0.3f);
    ASSERT_GT(g.TitanAt().x, 27);
    g.Tap("<Keyboard>/j");
    ASSERT_FALSE(g.Riding());
    EXPECT_TRUE(backInTheBay()) << "a titan nobody could board again waits in its bay";
    EXPECT_LT(g.position().x, 29) << "the player is put down beside it, in the level";
}

// Got off in the high hover, it comes down: it stands on the ground under it, not parked in the
// air, and the player is put down beside it.
TEST(TitanInLevel, LeftInTheAirItStandsOnTheGroundBelow) {
    Ride g;
    g.Start();
    g.Board();
    g.Run(1.2f);
    g.Tap("<Keyboard>/space");
    ASSERT_TRUE(g.RunUntil([&] { return g.titan->StateMachine.IsIn<TitanController::HoverState>(); }, 2));
    g.Run(1);
    ASSERT_GT(g.TitanAt().y, TitansLayout::kRaisedHover - 1);
    g.Tap("<Keyboard>/j");
    ASSERT_FALSE(g.Riding());
    EXPECT_NEAR(g.TitanAt().y, 0, 0.05f) << "on the ground";
    g.Run(1);
    EXPECT_NEAR(g.TitanAt().y, 0, 0.05f);
    EXPECT_LT(g.position().y, 1.5f) << "the player on the ground beside it";
    EXPECT_LT(Vector3::Distance(g.position(), g.TitanAt()), 6);
}

// A pause (an ad, a prompt) while a titan takes off or thrusts: the frames go on with the time
// stood still, and the pushes made every frame must not pile up into one throw when it resumes.
TEST(TitanInLevel, APauseWhileItRisesDoesNotThrowItIntoTheSky) {
    struct Case {
        const char* name;
        const char* key; // tapped for the walker's take-off, held for the flyer's thrust
        bool hold;
    };
    for (const Case& c :
         {Case{"Titan", "<Keyboard>/space", false}, Case{"FlyingTitan", "<Keyboard>/space", true}}) {
        SCOPED_TRACE(c.name);
        Ride g;
        g.Boot();
        g.titan = GameObject::Find(c.name)->GetComponent<TitanController>();
        ASSERT_NE(g.titan, nullptr);
        const Vector3 place = g.TitanAt();
        g.body().SetPosition(place + g.titan->rigidbody()->rotation() * Vector3(0, 1, 6));
        g.body().SetVelocity(Vector3::zero);
        g.Run(1.2f);
        g.input().Press("<Keyboard>/w");
        ASSERT_TRUE(g.RunUntil([&] { return g.Riding(); }, 4));
        g.input().Release("<Keyboard>/w");
        g.Run(2);
        g.input().Press(c.key);
        g.world.Frames(3);
        if (!c.hold) g.input().Release(c.key);
        ASSERT_GT(Time::timeScale(), 0);
        Time::SetTimeScale(0);
        g.world.Frames(90);
        Time::SetTimeScale(1);
        float highest = 0;
        g.Run(2.5f, [&] { highest = std::max(highest, g.TitanAt().y); });
        if (c.hold) g.input().Release(c.key);
        // The walker's high hover is 4.5 m up; the flyer's climbs about 6 m over its 6.5 m hover.
        EXPECT_LT(highest, c.hold ? 16.0f : 8.0f) << "it rises as it does without a pause";
        EXPECT_GT(highest, 3.0f) << "and still rises";
    }
}

TEST(TitanInLevel, TheRideInAWindow) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("titan-shot");
    Ride g;
    g.Start();
    ASSERT_TRUE(g.RunUntil([&] { return g.Bots().size() >= 3; }, 4));
    g.Board();
    ASSERT_TRUE(g.Riding());
    g.input().Press("<Keyboard>/w");
    g.Run(1.5f);
    g.input().Release("<Keyboard>/w");
    g.BotsAhead(5);
    g.Run(0.3f);
    g.input().Press("<Keyboard>/w");
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    options.frames = 40;
    options.fixedFrameTime = 1.0f / 60.0f;
    options.screenshotPath = folder / "titan.png";
    ASSERT_EQ(RunWindowed(g.world.world(), options), 0);
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    // The titan's orange hull fills a good part of the middle of the view.
    int hull = 0;
    for (const Color32& p : image->pixels())
        hull += p.r > 150 && p.g > 80 && p.g < 160 && p.b < 90;
    EXPECT_GT(hull, 4000) << "the titan is in view";
    if (const char* out = std::getenv("KORVANE_SHOT_OUT"))
        std::filesystem::copy_file(options.screenshotPath, out,
                                   std::filesystem::copy_options::overwrite_existing);
}
