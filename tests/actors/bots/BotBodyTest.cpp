// The bot's body: bones that knock it over, a ragdoll that carries its motion, hit points,
// the break-up into debris and the knock-over volume.
#include "actors/bots/BotExploder.h"
#include "actors/bots/BotKnockTrigger.h"
#include "actors/bots/BotRagdollPart.h"
#include "actors/bots/BotTreyPart.h"
#include "content/Humanoid.h"
#include "health/ExplosionService.h"
#include "tests/actors/bots/BotFixture.h"

namespace Korvane::Bots::testing {
namespace {

// Standing still on the floor, its ragdoll ready.
BotBehaviour& StandingBot(BotTest& test, TestWorld& world, BotBehaviour& bot) {
    (void)test;
    world.Seconds(0.5f);
    bot._movement->DeactivateNavigation();
    bot._rigidbody->SetVelocity(Vector3::zero);
    world.Seconds(1);
    return bot;
}

class BotBody : public BotTest {
protected:
    BotBehaviour& Standing(const Vector3& at) { return StandingBot(*this, world, SpawnBot(at)); }

    BotRagdollPart& Bone(BotBehaviour& bot, content::HumanoidBone which) {
        const char* name = content::HumanoidBoneName(which);
        for (auto& part : bot._ragdoll->RagdollParts())
            if (part && part->gameObject().name() == name) return *static_cast<BotRagdollPart*>(part.get());
        ADD_FAILURE() << "no bone " << name;
        return *static_cast<BotRagdollPart*>(bot._ragdoll->RagdollParts().front().get());
    }
};

// A striker touching the chest: from 1 m/s the bot falls and the bone is thrown with a push
// of 4 (at 1 m/s) rising to 8 (from 3 m/s on).
TEST_F(BotBody, ABoneTouchedAtOneMetrePerSecondOrMoreKnocksTheBotOverAndIsPushedByItsSpeed) {
    struct Case {
        float speed;
        bool ragdolls;
        float push; // relative to the push at 1 m/s
    } cases[] = {{0.99f, false, 0}, {1, true, 1}, {3, true, 2}, {5, true, 2}};
    float unit = 0;
    float x = -20;
    // The bone's speed one step after a ragdoll started without any push.
    auto chestSpeedAfterStep = [&](BotBehaviour& bot, const Vector3& start) {
        world.FixedSteps(1);
        return (Bone(bot, content::HumanoidBone::Chest).rigidbody()->velocity() - start).Magnitude();
    };
    BotBehaviour& still = Standing(Vector3(x, 0, 10));
    still.StartRagdoll();
    const Vector3 chestStart = Bone(still, content::HumanoidBone::Chest).rigidbody()->velocity();
    const float baseline = chestSpeedAfterStep(still, chestStart);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        x += 8;
        BotBehaviour& bot = Standing(Vector3(x, 0, 10));
        BotRagdollPart& chest = Bone(bot, content::HumanoidBone::Chest);
        GameObject& striker = world.Create("Striker");
        striker.transform().SetPosition(chest.transform().position() + Vector3(0, 0, -0.6f));
        auto& body = striker.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.SetVelocity(Vector3(0, 0, c.speed));
        Collision contact;
        contact.rigidbody = &body;
        contact.gameObject = &striker;
        contact.transform = &striker.transform();
        chest.OnCollisionEnter(contact);
        EXPECT_EQ(bot._ragdoll->IsActive, c.ragdolls);
        if (!c.ragdolls) continue;
        const float pushed = chestSpeedAfterStep(bot, chest.rigidbody()->velocity()) - baseline;
        if (unit == 0) unit = pushed;
        EXPECT_GT(unit, 0.5f);
        EXPECT_NEAR(pushed / unit, c.push, 0.15f * c.push);
        Object::Destroy(striker);
    }
}

// Bones of bots already down knock nothing: a forearm swinging into its own chest as the body
// falls, or two bots lying in a heap (each push set off the next and they never lay still),
// get no push; a standing bot struck by another bot's bone at that speed still falls and is
// thrown.
TEST_F(BotBody, BonesOfBotsAlreadyDownPushNothing) {
    BotBehaviour& bot = Standing(Vector3(-12, 0, 10));
    BotBehaviour& other = Standing(Vector3(-4, 0, 10));
    BotBehaviour& standing = Standing(Vector3(-4, 0, 12)); // within the push's reach
    bot.StartRagdoll();
    other.StartRagdoll();
    world.FixedSteps(1);
    auto touchedBy = [&](BotRagdollPart& chest, BotRagdollPart& striker) {
        striker.rigidbody()->SetVelocity(Vector3(0, 0, 3));
        chest.rigidbody()->SetVelocity(Vector3::zero);
        Collision contact;
        contact.rigidbody = striker.rigidbody();
        contact.gameObject = &striker.gameObject();
        contact.transform = &striker.transform();
        chest.OnCollisionEnter(contact);
        world.FixedSteps(1);
        return chest.rigidbody()->velocity().Magnitude();
    };
    BotRagdollPart& chest = Bone(bot, content::HumanoidBone::Chest);
    const float own = touchedBy(chest, Bone(bot, content::HumanoidBone::LeftForearm));
    const float heap = touchedBy(chest, Bone(other, content::HumanoidBone::LeftForearm));
    EXPECT_LT(own, 0.5f) << "the bot's own forearm: " << own;
    EXPECT_LT(heap, 0.5f) << "another bot's forearm, both down: " << heap;
    const float struck = touchedBy(Bone(standing, content::HumanoidBone::Chest),
                                   Bone(other, content::HumanoidBone::LeftForearm));
    EXPECT_TRUE(standing._ragdoll->IsActive) << "a standing bot struck by a fallen one's bone falls";
    EXPECT_GT(struck, 1.5f) << "and is thrown: " << struck;
}

TEST_F(BotBody, TheRagdollCarriesTheHipsMotionOfTheLastFrameIntoEveryBoneOnlyWhenItStarts) {
    BotBehaviour& walking = WalkingBot(Vector3(-5, 0, 0));
    world.Seconds(1);
    BotBehaviour& standing = Standing(Vector3(5, 0, 0));
    for (BotBehaviour* bot : {&walking, &standing}) {
        const Vector3 perFrame = bot->_ragdoll->_globalVelocity;
        bot->StartRagdoll();
        for (auto& part : bot->_ragdoll->RagdollParts())
            EXPECT_TRUE(VectorNear(part->rigidbody()->velocity(), perFrame, 1e-4f))
                << part->gameObject().name();
        if (bot == &walking) {
            EXPECT_GT(perFrame.Magnitude(), 0.01f) << "metres per frame of a walk";
            EXPECT_LT(perFrame.Magnitude(), 0.1f);
        } else {
            EXPECT_TRUE(VectorNear(perFrame, Vector3::zero, 1e-3f));
        }
    }
    // Starting an active ragdoll again touches no bone.
    auto& hips = *walking._ragdoll->Hips();
    hips.SetVelocity(Vector3(0, 7, 0));
    walking._ragdoll->_globalVelocity = Vector3(1, 0, 0);
    walking.StartRagdoll();
    EXPECT_TRUE(VectorNear(hips.velocity(), Vector3(0, 7, 0)));
}

TEST_F(BotBody, ABreakUpLeavesTheCapAndGoesBackToThePoolOnceAndTheReusedBotIsWhole) {
    BotBehaviour& bot = WalkingBot();
    BotBehaviour& other = WalkingBot(Vector3(0, 0, 4));
    ASSERT_EQ(BotLimiter::CurrentBotsCount.get(), 2);
    const Template& grey = *Template::Find(content::kBotGrey);
    auto& treys = bot._exploder->_treys;
    ASSERT_FALSE(treys.empty());

    bot.Explode(Vector3(0, 0, -2));
    bot.Explode(Vector3(0, 0, -2));
    EXPECT_EQ(BotLimiter::CurrentBotsCount.get(), 1);
    EXPECT_EQ(BotLimiter::Bots().size(), 1u);
    EXPECT_EQ(Pool::InactiveCount(grey), 1);
    EXPECT_TRUE(other.gameObject().activeSelf());
    for (auto& trey : treys) {
        EXPECT_TRUE(trey->gameObject().activeInHierarchy()) << "the debris flies";
        EXPECT_EQ(trey->transform().parent(), nullptr);
    }
    world.Seconds(1);
    EXPECT_GT(treys.front()->transform().position().z, 0.2f) << "pushed away from the blast";

    world.Seconds(5.2f);
    BotBehaviour& again = SpawnBot(Vector3(3, 0, 0));
    EXPECT_EQ(&again, &bot);
    for (auto& trey : treys) {
        ASSERT_TRUE(trey) << "no part was lost";
        EXPECT_TRUE(trey->IsHome()) << "hidden under the bot for its next break-up";
    }
    EXPECT_EQ(BotLimiter::CurrentBotsCount.get(), 2);
}

// A blast that breaks a bot up sends it to the pool before its damage lands: the bot in the
// pool is not killed there, so its skeleton does not fall out into the level.
TEST_F(BotBody, ABotBrokenUpByAForceBlastIsNotKilledInThePool) {
    const Template& grey = *Template::Find(content::kBotGrey);
    bool brokeUp = false;
    for (int attempt = 0; attempt < 30 && !brokeUp; ++attempt) {
        BotBehaviour& bot = Standing(Vector3(0, 0, 10));
        ExplosionService::ExplodeInPostiton(bot.transform().position() + Vector3(0, 1, -1), 4, ~0, 5, 100000,
                                            ForceMode::VelocityChange);
        if (bot.gameObject().activeSelf()) {
            bot.Despawn();
            world.Seconds(6);
            continue;
        }
        brokeUp = true;
        EXPECT_EQ(Pool::InactiveCount(grey) > 0, true);
        EXPECT_FALSE(bot._ragdoll->IsActive) << "no ragdoll started in the pool";
        Rigidbody* hips = bot._ragdoll->Hips();
        ASSERT_NE(hips, nullptr);
        EXPECT_FALSE(hips->gameObject().activeInHierarchy()) << "the skeleton went with the bot";
    }
    EXPECT_TRUE(brokeUp) << "no blast broke the bot up";
}

TEST_F(BotBody, TheKnockOverVolumeRagdollsABotWhoseBoneEntersIt) {
    BotBehaviour& bot = Standing(Vector3(0, 0, 0));
    GameObject& volume = world.Create("KnockVolume");
    volume.transform().SetPosition(Vector3(0, 1, 3));
    volume.AddComponent<BoxCollider>().SetSize(Vector3(2, 2, 2));
    volume.GetComponent<BoxCollider>()->SetTrigger(true);
    volume.AddComponent<Rigidbody>().SetKinematic(true);
    volume.AddComponent<BotKnockTrigger>();
    world.FixedSteps(2);
    EXPECT_FALSE(bot._ragdoll->IsActive);
    volume.transform().SetPosition(Vector3(0, 1, 0));
    world.FixedSteps(3);
    EXPECT_TRUE(bot._ragdoll->IsActive);
    EXPECT_TRUE(bot.StateMachine.IsIn<BotBehaviour::DisabledState>());
}

} // namespace
} // namespace Korvane::Bots::testing
