// The player's ultimates, played: the green saw fills the slot from the start and, played
// with Q among the range's dummies, strikes them while the body's puppet follows the clip;
// standing on the time shrine hands the slot to the time ultimate.
#include "content/Ultimates.h"
#include "content/Weapons.h"
#include "engine/ik/Puppet.h"
#include "health/Health.h"
#include "tests/content/GameSession.h"
#include "weapons/ultimates/CharacterUltimateController.h"
#include "weapons/ultimates/GreenSawUltimate.h"
#include "weapons/ultimates/TimeUltimate.h"
#include "weapons/ultimates/UltimateButton.h"

using namespace engine;
using namespace Korvane;
using content::RangeLayout;
using content::UltimatesLayout;
using content::testing::GameSession;

namespace {

TEST(UltimatesPlayed, TheGreenSawStrikesTheDummiesAndTheShrineSwapsInTheTimeUltimate) {
    GameSession g;
    g.Boot();
    auto* controller = g.character->GetComponentInParent<CharacterUltimateController>();
    ASSERT_NE(controller, nullptr);
    Ultimate* current = UltimateControllerAbstract::Ultimate->get();
    ASSERT_NE(dynamic_cast<GreenSawUltimate*>(current), nullptr) << "the player's ultimate from the start";
    auto* button = g.world.world().FindFirstObjectOfType<UltimateButton>(true);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->gameObject().activeInHierarchy());

    // Just south of the middle dummy, facing it (north, the way the game starts).
    const Vector3 dummy = RangeLayout::kDummies[0];
    g.body().SetPosition(Vector3(dummy.x, 1, dummy.z - 2.5f));
    g.body().SetVelocity(Vector3::zero);
    g.Run(1.5f);
    std::vector<Health*> healths;
    g.world.world().FindObjectsOfType(healths);
    Health* target = nullptr;
    for (Health* h : healths) {
        if (h == g.health) continue;
        if (!target || Vector3::Distance(h->transform().position(), dummy) <
                           Vector3::Distance(target->transform().position(), dummy))
            target = h;
    }
    ASSERT_NE(target, nullptr);
    const int before = target->HP;

    g.input().Press("<Keyboard>/q");
    g.Run(0.1f);
    g.input().Release("<Keyboard>/q");
    Puppet* puppet = controller->_activeRagdoll.get();
    ASSERT_NE(puppet, nullptr);
    g.Run(0.5f);
    EXPECT_EQ(puppet->mode(), PuppetMode::Kinematic) << "the body follows the clip during the ultimate";
    g.Run(4.5f);
    EXPECT_LT(target->HP, before) << "the blasts reach the dummy ahead";
    EXPECT_EQ(puppet->mode(), PuppetMode::Active);

    g.body().SetPosition(UltimatesLayout::kTimeShrine + Vector3(0, 1, 0));
    g.body().SetVelocity(Vector3::zero);
    EXPECT_TRUE(g.RunUntil(
        [] { return dynamic_cast<TimeUltimate*>(UltimateControllerAbstract::Ultimate->get()); }, 2))
        << "standing on the shrine takes the time ultimate";
    g.body().SetPosition(UltimatesLayout::kTimeShrine + Vector3(0, 1, -5));
    g.body().SetVelocity(Vector3::zero);
    EXPECT_TRUE(g.RunUntil([] { return UltimateControllerAbstract::Ultimate->get() == nullptr; }, 2));
    EXPECT_TRUE(g.RunUntil([&] { return !button->gameObject().activeSelf(); }, 0.1f));
}

} // namespace
