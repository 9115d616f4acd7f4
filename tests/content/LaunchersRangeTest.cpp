// The launchers, played in the game scene: the player is set down facing each target,
// takes each launcher through its item record and fires with the Hit key.
#include "content/Launchers.h"
#include "content/Weapons.h"
#include "health/RagdollController.h"
#include "tests/content/RangeFixture.h"
#include "tests/support/FeedbackRecorder.h"
#include "weapons/projectiles/Explosible.h"
#include "weapons/projectiles/Placeable.h"

#include <vector>

using namespace engine;
using namespace Korvane;
using content::BarrelLayout;
using content::RangeLayout;
using content::testing::RangeFixture;

namespace {

class LaunchersRange : public RangeFixture {
protected:
    void SetUp() override {
        RangeFixture::SetUp();
        if (HasFatalFailure()) return;
        blasts = FeedbackPlayer::Events().Add([this](const FeedbackEvent& e) {
            if (e.kind == FeedbackEventKind::Played && e.object == "Explosion")
                blastsAt.push_back(e.position);
        });
    }
    void TearDown() override { FeedbackPlayer::Events().Remove(blasts); }

    int BarrelsNear(const Vector3& at, float within) {
        int n = 0;
        for (Explosible* e : All<Explosible>())
            n += e->gameObject().name() == "ExplosiveBarrel" &&
                 Vector3::Distance(e->transform().position(), at) < within;
        return n;
    }
    // A blast on a dummy: its health gone, its body ragdolled and thrown off its stand.
    void ExpectBlown(RagdollController* dummy, const Vector3& stand) {
        ASSERT_NE(dummy, nullptr);
        EXPECT_TRUE(dummy->Health->IsDead);
        EXPECT_TRUE(dummy->IsActive) << "ragdolled";
        EXPECT_GT(Vector3::Distance(dummy->Hips()->position(), stand + Vector3(0, 1, 0)), 0.3f) << "pushed";
    }

    Connection blasts;
    std::vector<Vector3> blastsAt;
};

TEST_F(LaunchersRange, EachLauncherBlowsUpWhatItIsFiredAt) {
    // The rocket launcher on the first barrel of the row: the row goes off barrel by barrel.
    Equip("rocketLauncher");
    const Vector3 first = BarrelLayout::kChain.front();
    ASSERT_EQ(BarrelsNear(first, 8), 4) << "the row stands";
    Face(first, 0.6f);
    Fire(0.1f);
    g.Run(3);
    EXPECT_EQ(BarrelsNear(first, 8), 0) << "one rocket, the whole row";
    EXPECT_GE(blastsAt.size(), 5u) << "the rocket and four barrels";

    // A rocket at the ground just in front of the middle dummy.
    const Vector3 middle = RangeLayout::kDummies[0];
    Face(middle, -1);
    RagdollController* dummy = DummyAt(middle + Vector3(0, 0.1f, 0));
    blastsAt.clear();
    Fire(0.1f);
    g.Run(1.5f);
    ExpectBlown(dummy, middle);

    // A grenade at the west dummy: it lands, rolls and goes off on its fuse.
    Equip("grenadeLauncher");
    const Vector3 west = RangeLayout::kDummies[1];
    Face(west, 0.6f);
    dummy = DummyAt(west + Vector3(0, 0.1f, 0));
    blastsAt.clear();
    Fire(0.1f);
    g.Run(3);
    ASSERT_EQ(blastsAt.size(), 1u);
    EXPECT_LT(Vector3::Distance(blastsAt[0], west), 4);
    ExpectBlown(dummy, west);

    // The firework on a loose prop: it seizes it, carries it up and goes off.
    Equip("fireworkGun");
    const Vector3 prop = RangeLayout::kLooseProps[1];
    Rigidbody* box = nullptr;
    for (Rigidbody* body : All<Rigidbody>())
        if (Vector3::Distance(body->position(), prop) < 0.5f) box = body;
    ASSERT_NE(box, nullptr);
    Ref<Rigidbody> seized(box);
    Face(prop, 0.1f);
    blastsAt.clear();
    float highest = 0;
    Fire(0.1f);
    g.Run(4, [&] {
        if (seized) highest = std::max(highest, seized->position().y);
    });
    EXPECT_GT(highest, 3) << "carried up";
    EXPECT_EQ(blastsAt.size(), 1u);

    // A sticky mine on open ground west of the range, then a crate dropped on it from the
    // spawn gun.
    Equip("mineThrower");
    Stand(Vector3(-13, 1, -4));
    Fire(0.1f);
    g.Run(1.5f);
    Placeable* mine = nullptr;
    for (Placeable* p : All<Placeable>())
        if (p->IsPlaced) mine = p;
    ASSERT_NE(mine, nullptr) << "stuck where it landed";
    EXPECT_TRUE(blastsAt.size() == 1u) << "a mine waits";
    const Vector3 mineAt = mine->transform().position();
    Equip("spawnGun");
    // Far off the crate lands 3 m short of where the sweep meets the ground, and at this
    // shallow angle the sweep's ball touches the ground some 5 m before the view does.
    Face(mineAt, 8);
    Fire(0.1f);
    g.Run(1.5f);
    ASSERT_EQ(blastsAt.size(), 2u) << "the crate set the mine off";
    EXPECT_LT(Vector3::Distance(blastsAt[1], mineAt), 0.5f);
}

} // namespace
