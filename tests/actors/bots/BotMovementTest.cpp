// The hover spring on its one ray, the destination range and the hand steering of a fall.
#include "tests/actors/bots/BotFixture.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

// Every allocation of this test program is counted, so that a test can tell that a step
// allocates nothing.
namespace {
// Atomic, so that allocations made on any thread are counted without a race.
std::atomic<long> gAllocations{0};
}
// Replaces the global operator for the whole program. The standard array forms forward to it, so
// they are counted as well. malloc(0) may return null, which would look like a failure, hence at
// least one byte.
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow form reports failure by returning null, so malloc's result is passed on as it is.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(size ? size : 1);
}
// The replaced news take their memory from malloc, so the deletes must be replaced along with them
// and hand it back to free.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace Korvane::Bots::testing {
namespace {

// The expected speeds are worked out from these. Mass, spring and damper are also written into the
// bot, while kStep and kG must match the world's fixed step and gravity.
constexpr float kMass = 50, kSpring = 16000, kDamper = 1500, kStep = 0.02f, kG = 9.81f;

class Hover : public BotTest {
protected:
    // A body with a brain that runs nothing by itself: each case calls the hover by hand.
    BotBehaviour& HandBot(const Vector3& at, const Vector3& velocity) {
        GameObject& object = world.Create("HandBot");
        object.SetActive(false);
        object.SetLayer(content::kBotLayer);
        object.transform().SetPosition(at);
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(kMass);
        auto& bot = object.AddComponent<BotBehaviour>();
        bot._rigidbody = Ref<Rigidbody>(&body);
        bot._hoverHeight = 1;
        bot._hoverSpring = kSpring;
        bot._hoverDamper = kDamper;
        bot._groundLayers = content::BotGroundLayers();
        // Disabled before the object is switched on, so the brain adds no hover force of its own
        // to those the test asks for.
        bot.SetEnabled(false);
        object.SetActive(true);
        body.SetVelocity(velocity);
        return bot;
    }
};

// At 10 cm the spring pushes with 0.1 * 16000 = 1600 N, or 32 m/s² on 50 kg; less gravity that is
// 22.19, so 0.4438 m/s per step. An airborne body gets a small extra pull of 9.81 / 50 on top of
// gravity.
TEST_F(Hover, TheSpringHoldsTheBodyAboveTheGroundAndExactlyAtHoverHeightItIsAirborne) {
    struct Case {
        const char* name;
        float height; // of the bot's position above the floor's top
        bool grounded;
        float dv; // vertical speed gained over one step
    } cases[] = {
        {"at hover height: airborne, with the extra gravity", 0, false, -(kG + kG / kMass) * kStep},
        {"10 cm into the spring", -0.1f, true, (0.1f * kSpring / kMass - kG) * kStep},
        {"high in the air", 2, false, -(kG + kG / kMass) * kStep},
    };
    float x = -20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps x by 10 each round, placing the bodies at -10, 0 and 10 so they cannot touch.
        BotBehaviour& bot = HandBot(Vector3(x += 10, c.height, 0), Vector3::zero);
        int lost = 0;
        bot.OnLoseGround.Add([&] { ++lost; });
        // Starts as grounded, so that an airborne result is a real change and must raise the
        // event.
        bot.IsGrounded = true;
        bot.HoverProcessing();
        EXPECT_EQ(bot.IsGrounded, c.grounded);
        EXPECT_EQ(lost, c.grounded ? 0 : 1) << "losing the ground is told once";
        bot.HoverProcessing();
        EXPECT_EQ(lost, c.grounded ? 0 : 1);
        const float before = bot._rigidbody->velocity().y;
        world.FixedSteps(1);
        // Two hover calls pushed before the step: half of it is the step's own force.
        const float gained = bot._rigidbody->velocity().y - before;
        const float forces = c.dv + kG * kStep; // without the body's own gravity
        // Gravity acts once but the hover force twice. In the spring that is 2 * 0.64 - 0.1962 =
        // 1.0838 m/s.
        EXPECT_NEAR(gained, 2 * forces - kG * kStep, 0.01f);
    }
}

TEST_F(Hover, OnAMovingBodyTheDamperWorksOnTheRelativeSpeedAndTheBodyIsPushedWithATenth) {
    GameObject& platform = world.Create("Platform");
    platform.SetLayer(content::kPropLayer);
    platform.transform().SetPosition(Vector3(0, 5, 0));
    platform.AddComponent<BoxCollider>().SetSize(Vector3(4, 0.5f, 4));
    auto& deck = platform.AddComponent<Rigidbody>();
    deck.SetMass(100);
    deck.SetUseGravity(false);
    deck.SetVelocity(Vector3(0, -1, 0));
    world.FixedSteps(1);
    // Set again so that the deck moves at exactly -1 whatever the step before did to it.
    deck.SetVelocity(Vector3(0, -1, 0));
    // 10 cm into the spring, sinking with the deck: no damping, only the spring.
    BotBehaviour& bot = HandBot(Vector3(0, deck.position().y + 0.25f - 0.1f, 0), Vector3(0, -1, 0));
    bot.HoverProcessing();
    EXPECT_TRUE(bot.IsGrounded);
    EXPECT_TRUE(VectorNear(bot._platformVelocity, Vector3(0, -1, 0)));
    world.FixedSteps(1);
    const float spring = 0.1f * kSpring;
    // If the damper worked on absolute speed, its 1500 N would add another 0.6 m/s, far outside
    // the tolerance. With the relative speed at zero only the spring's 0.4438 remains.
    EXPECT_NEAR(bot._rigidbody->velocity().y - -1.0f, (spring / kMass - kG) * kStep, 0.02f);
    // A tenth of 1600 N on 100 kg for 0.02 s is 0.032 m/s downward, the spring's push handed back
    // to what it stands on.
    EXPECT_NEAR(deck.velocity().y - -1.0f, -0.1f * spring / 100 * kStep, 0.005f) << "a tenth of the spring";
}

TEST_F(Hover, OneHoverStepCastsItsRayAndAllocatesNothing) {
    BotBehaviour& grounded = HandBot(Vector3(0, -0.1f, 0), Vector3::zero);
    BotBehaviour& airborne = HandBot(Vector3(5, 3, 0), Vector3::zero);
    // One call each before counting, so that anything set up on first use is not charged to the
    // steady state. The two bots cover both the grounded and the airborne path.
    grounded.HoverProcessing();
    airborne.HoverProcessing();
    const long before = gAllocations.load();
    for (int step = 0; step < 100; ++step) {
        grounded.HoverProcessing();
        airborne.HoverProcessing();
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_TRUE(grounded.IsGrounded);
    EXPECT_FALSE(airborne.IsGrounded);
}

// The distance is the sum of the three axis offsets, height included. (0.2, 0.2, 0.05) adds up to
// 0.45 and is out of range, although the straight line is only about 0.29.
TEST_F(BotTest, TheDestinationIsReachedWithinFourTenthsManhattan) {
    BotBehaviour& bot = WalkingBot();
    bot._movement->DeactivateNavigation();
    const Vector3 at = bot.transform().position();
    struct Case {
        Vector3 offset;
        bool reached;
    } cases[] = {{{0.399f, 0, 0}, true},
                 {{0.2f, 0.1f, -0.099f}, true},
                 {{0.401f, 0, 0}, false},
                 {{0.2f, 0.2f, 0.05f}, false},
                 {{0, 0, 0}, true}};
    for (const Case& c : cases) {
        GameObject& target = world.Create("Target");
        target.transform().SetPosition(at + c.offset);
        bot._movement->MoveTo(target.transform());
        EXPECT_EQ(bot._movement->IsDestinationReached(), c.reached) << c.offset.x << " " << c.offset.y;
    }
}

TEST_F(BotTest, AWalkerWithinRangeOfItsDestinationDrawsANewPointEveryFrame) {
    BotBehaviour& bot = WalkingBot();
    bot._movement->DeactivateNavigation();
    bot._rigidbody->SetVelocity(Vector3::zero);
    // Every point is where the bot stands: it never leaves the range and draws each frame.
    const Vector3 here = bot.transform().position();
    for (auto& point : points->Points)
        point->SetPosition(here);
    bot._movement->ActivateNavigation();
    bot._movement->StandStill();
    int draws = 0;
    for (int frame = 0; frame < 5; ++frame) {
        RandomSource before = Random::State();
        world.Frames(1);
        // Compares the next number of the copied generator with that of the current one; they
        // differ once the frame has drawn from it.
        if (Random::State().NextUInt() != before.NextUInt()) ++draws;
    }
    EXPECT_EQ(draws, 5);
}

// Each call moves the velocity a tenth of the way to its goal, here 1.5 * 0.01 = 0.015 along x and
// 0 vertically. One call gives 0.0015 and -4.5; after 200 more the remainder, 0.9 to the 200th, is
// negligible.
TEST_F(BotTest, AFallingBodyDriftsTowardItsDestinationAtAHundredthOfTheSpeed) {
    BotBehaviour& bot = WalkingBot();
    GameObject& target = world.Create("Target");
    target.transform().SetPosition(bot.transform().position() + Vector3(20, 0, 0));
    bot._movement->DeactivateNavigation();
    bot._movement->MoveTo(target.transform());
    Rigidbody& body = *bot._rigidbody;
    body.SetVelocity(Vector3(0, -5, 0));
    bot._movement->MoveBodyManually(1.5f);
    EXPECT_TRUE(VectorNear(body.velocity(), Vector3(0.0015f, -4.5f, 0), 1e-4f)) << "a tenth of the way";
    for (int step = 0; step < 200; ++step)
        bot._movement->MoveBodyManually(1.5f);
    EXPECT_NEAR(body.velocity().x, 0.015f, 1e-3f) << "1.5 m/s times the multiplier of 0.01";
    EXPECT_NEAR(body.velocity().y, 0, 1e-3f);
}

} // namespace
} // namespace Korvane::Bots::testing
