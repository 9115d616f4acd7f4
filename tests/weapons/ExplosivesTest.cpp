// Explosives, contact detonators, mines and sticky charges: once per life, the hide and
// despawn times, the frozen fuse, the owner's credit, chained blasts and surfaces.
#include "foundation/objects/DetachChildrenOnDestroy.h"
#include "health/ExplosionService.h"
#include "tests/weapons/ProjectilesFixture.h"
#include "weapons/projectiles/ContactDetonator.h"
#include "weapons/projectiles/MineTrigger.h"
#include "weapons/projectiles/Placeable.h"

#include <functional>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

class Explosives : public ::testing::Test {
protected:
    // Each test gets its own world, and its recorder collects the blasts that Blasts() returns.
    ExplosivesWorld w;

    // A pooled bomb 1 m above the floor.
    Explosible& Bomb(float delay) {
        // The static registers the template once for the whole run, on the first call. Its
        // authored fuse is 0, and the delay argument is set on the spawned copy, so it belongs to
        // that life alone.
        static const Template& bomb = Template::Register(
            "Test.Bomb", [](GameObject& root) { ExplosivesWorld::MakeExplosive(root, 0); });
        auto* explosive = Pool::Spawn<Explosible>(bomb, Vector3(0, 1, 0), Quaternion::identity);
        explosive->SetDelay(delay);
        return *explosive;
    }
};

TEST_F(Explosives, GoesOffOncePerLifeWhateverSetsItOff) {
    // One way of setting a bomb off. The last two cases light the same bomb several times within
    // one step, where a second blast would show up if the explosive did not remember that it was
    // already lit.
    struct Case {
        const char* name;
        std::function<void(Explosible&)> light;
    };
    const Case cases[] = {
        {"Activate", [](Explosible& e) { e.Activate(); }},
        {"AltActivate", [](Explosible& e) { e.AltActivate(); }},
        {"lit twice", [](Explosible& e) { e.ExplodeWithDelay(), e.ExplodeWithDelay(); }},
        {"now and fuse", [](Explosible& e) { e.ExplodeNow(), e.ExplodeWithDelay(), e.ExplodeNow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world and its recorder are shared by the cases, so without this the count would
        // include the blasts of earlier ones.
        w.recorder.Clear();
        Explosible& bomb = Bomb(0);
        c.light(bomb);
        w.Run(0.3f);
        EXPECT_EQ(w.Blasts().size(), 1u);
        // Together with the 0.3 s before, this makes 0.8 s, just past the 0.7 s at which the bomb
        // goes back to the pool. A late second blast would not show in the count above, but the
        // next case needs the bomb returned.
        w.Run(0.5f);
        EXPECT_FALSE(Pool::IsSpawned(bomb.gameObject()));
    }
}

TEST_F(Explosives, HidesItsMeshAt100MsAndGoesBackAt700Ms) {
    Explosible& bomb = Bomb(0);
    const double start = Time::timeAsDouble();
    bomb.ExplodeNow();
    auto* mesh = bomb.gameObject().GetComponent<MeshRenderer>();
    double hidden = -1, back = -1;
    // The 1 s limit ends the loop even if the bomb never goes back. The times then stay at -1 and
    // the checks below fail instead of the test hanging.
    while (Time::timeAsDouble() - start < 1 && back < 0) {
        w.world.Frames(1);
        // Only the first frame with the mesh hidden counts. The state is sampled once per frame,
        // so a measured time can be up to a frame late, which the 0.02 s tolerance covers.
        if (hidden < 0 && !mesh->enabled()) hidden = Time::timeAsDouble() - start;
        if (!Pool::IsSpawned(bomb.gameObject())) back = Time::timeAsDouble() - start;
    }
    EXPECT_NEAR(hidden, 0.1, 0.02);
    EXPECT_NEAR(back, 0.7, 0.02);
    EXPECT_TRUE(mesh->enabled()) << "shown again for the next life";
}

TEST_F(Explosives, TheFuseStandsStillWhileTheWorldIsFrozen) {
    Explosible& bomb = Bomb(3);
    bomb.ExplodeWithDelay();
    // One second of the 3 s fuse burns here. The 5 s under the freeze count for nothing, the next
    // 1.9 s bring it to 2.9 s with no blast yet, and the last 0.2 s carry it past 3 s.
    w.Run(1);
    GlobalFreezer::ToggleFreeze();
    w.Run(5);
    EXPECT_TRUE(w.Blasts().empty());
    GlobalFreezer::ToggleFreeze();
    w.Run(1.9f);
    EXPECT_TRUE(w.Blasts().empty());
    w.Run(0.2f);
    EXPECT_EQ(w.Blasts().size(), 1u) << "8 s after it was lit";
}

TEST_F(Explosives, ADisabledExplosiveNeverGoesOff) {
    Explosible& bomb = Bomb(0.5f);
    bomb.ExplodeWithDelay();
    // The fuse is already burning when the component is switched off, so this covers a lit bomb
    // and not just one that was never lit.
    bomb.SetEnabled(false);
    w.Run(1);
    EXPECT_TRUE(w.Blasts().empty());
}

TEST_F(Explosives, TheOwnerIsCreditedAndNeitherOwnerNorAShortFuseOutliveTheLife) {
    // One metre from the bomb, which spawns at (0, 1, 0).
    Health& target = w.Target(Vector3(1, 1, 0));
    GameObject& thrower = w.world.Create("Thrower");
    Explosible& bomb = Bomb(2);
    // The bomb's authored fuse is 0; this life's is 2, as a thrower may set it.
    bomb.Owner = Ref<GameObject>(&thrower);
    // Goes off at once despite the 2 s fuse. The damage and its source are checked with no frame
    // in between, so the blast must do its work inside this call.
    bomb.ExplodeNow();
    EXPECT_LT(target.HP, 10000);
    EXPECT_EQ(target.DamageSource.get(), &thrower);
    w.Run(0.8f);
    ASSERT_FALSE(Pool::IsSpawned(bomb.gameObject()));

    // The pool hands out the same object, so whatever the last life left behind would show here:
    // the thrower as owner, or the exploded flag that would stop this life from going off.
    Explosible& again = Bomb(0);
    EXPECT_EQ(&again, &bomb) << "the pool's copy again";
    EXPECT_FALSE(again.Owner);
    EXPECT_FALSE(again.isExploded());
    // A fuse changed during a life goes back to the authored one.
    again.SetDelay(5);
    Pool::Despawn(again.gameObject());
    Explosible& third = Bomb(0);
    EXPECT_EQ(third._delay, 0);
}

// Three barrels 2 m apart, each set off by its health alone: the first blast kills the
// second inside its own damage step, whose blast kills the third inside that one.
TEST_F(Explosives, AChainOfBarrelsGoesOffInOrderInsideEachOthersBlasts) {
    // The depth is read in each barrel's death callback. The first barrel dies from plain damage
    // at depth 0, the second inside one blast and the third inside two, so the deepest value is 2.
    std::vector<Explosible*> barrels;
    int deepest = 0;
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        GameObject& barrel = w.world.Create("Barrel" + std::to_string(i));
        // Activated only after the health has its hit points and is linked to the explosive, so
        // that the activation code sees both.
        barrel.SetActive(false);
        barrel.transform().SetPosition(Vector3(2.0f * static_cast<float>(i), 0.6f, 0));
        Explosible& explosive = ExplosivesWorld::MakeExplosive(barrel, 0, 2.5f, 100);
        auto& health = barrel.AddComponent<Health>();
        health.HP = 20;
        health.OnDeath.Add([&deepest, &order, &barrel] {
            deepest = std::max(deepest, ExplosionService::depth());
            order.push_back(barrel.name());
        });
        explosive._health = Ref<Health>(&health);
        barrel.SetActive(true);
        barrels.push_back(&explosive);
    }
    // Only the first barrel is damaged by hand, with 100 against its 20 hit points. The order and
    // the count are checked before any frame runs, so the whole chain has to finish inside this
    // call.
    barrels[0]->gameObject().GetComponent<Health>()->ApplyDamage(100);
    EXPECT_EQ(order, (std::vector<std::string>{"Barrel0", "Barrel1", "Barrel2"}));
    EXPECT_EQ(w.Blasts().size(), 3u);
    EXPECT_EQ(deepest, 2) << "the third died two blasts deep";
    // Another second shows that no barrel goes off again once its neighbours' blasts have passed
    // over it, and gives the barrels time to be destroyed.
    w.Run(1);
    EXPECT_EQ(w.Blasts().size(), 3u);
    std::vector<Explosible*> left;
    w.world.world().FindObjectsOfType(left);
    EXPECT_TRUE(left.empty()) << "level barrels are not the pool's: they go for good";
}

TEST_F(Explosives, AContactDetonatorFiresAtTheFirstTouch) {
    GameObject& ball = w.world.Create("Ball");
    ball.SetActive(false);
    ball.transform().SetPosition(Vector3(0, 2, 0));
    // The 5 s fuse is much longer than the 1 s this test runs, so a blast within that time can
    // only come from the contact.
    Explosible& explosive = ExplosivesWorld::MakeExplosive(ball, 5);
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<ContactDetonator>()._explosible = Ref<Explosible>(&explosive);
    ball.SetActive(true);
    // At ordinary gravity the ball falls about 0.8 m in 0.4 s, so it is still in the air. One full
    // second is enough to reach the floor from 2 m.
    w.Run(0.4f);
    EXPECT_TRUE(w.Blasts().empty());
    w.Run(0.6f);
    EXPECT_EQ(w.Blasts().size(), 1u) << "on the floor, not after its fuse";
}

// A sticky mine flying at a crate: a body in its volume before it sticks changes nothing.
class Mines : public Explosives {
protected:
    static constexpr int kWalkerLayer = 12;
    GameObject* crate = nullptr;
    Placeable* placeable = nullptr;
    MineTrigger* trigger = nullptr;
    Rigidbody* body = nullptr;

    void SetUp() override {
        crate = &w.world.Create("Crate");
        crate->transform().SetPosition(Vector3(0, 1, 5));
        // There is no Rigidbody, so the crate stays where it is. Its unit box puts the near face
        // at z 4.5.
        crate->AddComponent<BoxCollider>();

        // Registered once for the run. The pool builds its mines from this template, and a test
        // that needs a second mine looks it up by name, which works because SetUp has run first.
        static const Template& prefab = Template::Register("Test.Mine", [](GameObject& mine) {
            Explosible& explosive = ExplosivesWorld::MakeExplosive(mine, 0);
            auto& rb = mine.AddComponent<Rigidbody>();
            // Without gravity the mine hangs still at its spawn point until a test gives it a
            // velocity, then flies level at the crate.
            rb.SetUseGravity(false);
            auto& sticks = mine.AddComponent<Placeable>();
            sticks.T = Ref<Transform>(&mine.transform());
            sticks._rb = Ref<Rigidbody>(&rb);
            sticks._explosible = Ref<Explosible>(&explosive);
            sticks._placedScale = Vector3(0.5f, 0.5f, 0.5f);
            GameObject& volume = GameObject::Create("MineVolume", &mine.transform());
            auto& sphere = volume.AddComponent<SphereCollider>();
            sphere.SetRadius(1.5f);
            // The volume reports overlaps without blocking anything, so it does not hold the mine
            // off the crate.
            sphere.SetTrigger(true);
            auto& arms = volume.AddComponent<MineTrigger>();
            arms._placeable = Ref<Placeable>(&sticks);
            arms._explosible = Ref<Explosible>(&explosive);
            arms._colliderTrigger = Ref<Collider>(&sphere);
            // Walkers set it off, not the surface it sticks to.
            arms._layerMask = LayerMask::Layer(kWalkerLayer);
        });
        // Spawned at z 2, which leaves 2.5 m to the crate's near face.
        GameObject& mine = Pool::Spawn(prefab, Vector3(0, 1, 2), Quaternion::identity);
        placeable = mine.GetComponent<Placeable>();
        body = mine.GetComponent<Rigidbody>();
        trigger = mine.GetComponentInChildren<MineTrigger>();
    }
    // A body on the one layer the trigger reacts to. It has no gravity, so it keeps the mine's
    // height and moves only as a test tells it to.
    Rigidbody& Walker(const Vector3& at) {
        GameObject& walker = w.world.Create("Walker");
        walker.transform().SetPosition(at);
        walker.SetLayer(kWalkerLayer);
        walker.AddComponent<SphereCollider>().SetRadius(0.3f);
        auto& rb = walker.AddComponent<Rigidbody>();
        rb.SetUseGravity(false);
        return rb;
    }
};

TEST_F(Mines, ArmOnlyOnceStuckAndStickToTheFirstSurface) {
    // Only 0.8 m from the mine and so inside its 1.5 m volume: an armed trigger would have fired.
    Rigidbody& early = Walker(Vector3(0.8f, 1, 2));
    w.Run(0.2f);
    EXPECT_FALSE(trigger->isArmed());
    EXPECT_TRUE(w.Blasts().empty()) << "a body in the volume of a flying mine";
    // Removed before the flight so that the early walker cannot set the mine off once it arms.
    Object::Destroy(early.gameObject());

    // At 10 m/s the 2.5 m to the crate take about 0.25 s, so 0.5 s leaves time to land and arm.
    body->SetVelocity(Vector3(0, 0, 10));
    w.Run(0.5f);
    ASSERT_TRUE(placeable->IsPlaced);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(placeable->transform().parent(), &crate->transform());
    EXPECT_NEAR(placeable->transform().position().z, 4.5f, 0.05f) << "on the crate's face";
    EXPECT_TRUE(engine::testing::VectorNear(placeable->transform().lossyScale(), Vector3(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(trigger->isArmed());
    // The crate is in the volume too but not on the walker layer, so arming next to it does not
    // set the mine off.
    EXPECT_TRUE(w.Blasts().empty());

    // Starts about 1.3 m from the mine on the crate and walks towards it at 2 m/s. After 0.5 s its
    // x would be 0.2, about half a metre from the mine.
    Walker(Vector3(1.2f, 1, 4)).SetVelocity(Vector3(-2, 0, 0));
    w.Run(0.5f);
    EXPECT_EQ(w.Blasts().size(), 1u);
}

TEST_F(Mines, TwoChargesMeetingInTheAirEndOnTheCrateOneOnTheOther) {
    // The second charge hangs still at z 3, right in the path of the first, so they meet long
    // before the crate.
    GameObject& second = Pool::Spawn(*Template::Find("Test.Mine"), Vector3(0, 1, 3), Quaternion::identity);
    auto* other = second.GetComponent<Placeable>();
    body->SetVelocity(Vector3(0, 0, 10));
    w.Run(1.5f);
    // Two charges that each stuck to the other would form a parent cycle, which the engine refuses
    // and logs. The missing message shows that only one of them took the other as its surface.
    EXPECT_FALSE(w.world.log().Contains("cannot become a child"));
    ASSERT_TRUE(placeable->IsPlaced);
    ASSERT_TRUE(other->IsPlaced);
    // One sticks to the other, which carries it on to the crate.
    Transform* onCrate = placeable->transform().parent() == &crate->transform() ? &placeable->transform()
                                                                                : &other->transform();
    // Either charge may end up as the carrier, so the checks follow the parent links instead of
    // expecting a given one.
    Transform* carried = onCrate == &placeable->transform() ? &other->transform() : &placeable->transform();
    EXPECT_EQ(onCrate->parent(), &crate->transform());
    EXPECT_EQ(carried->parent(), onCrate);
    EXPECT_GT(onCrate->position().z, 4) << "stuck on the crate, not in the air";
}

TEST_F(Mines, AChargeOnADestroyedSurfaceGoesOffAndSurvivesIt) {
    body->SetVelocity(Vector3(0, 0, 10));
    w.Run(0.5f);
    ASSERT_TRUE(placeable->IsPlaced);
    // A child is normally destroyed along with its parent, so the charge must be let go of before
    // the crate is gone. The pointer read below relies on that.
    Object::Destroy(*crate);
    w.world.Frames(1);
    EXPECT_EQ(w.Blasts().size(), 1u);
    EXPECT_FALSE(placeable->IsDestroyed());
    EXPECT_EQ(placeable->transform().parent(), nullptr);
}

TEST_F(Mines, ADespawnedChargeLeavesNothingOnItsSurface) {
    body->SetVelocity(Vector3(0, 0, 10));
    w.Run(0.5f);
    ASSERT_TRUE(placeable->IsPlaced);
    // SetUp gives the crate no such component, so finding one means that sticking added it. Its
    // list names the children to release when the crate is destroyed.
    auto* list = crate->GetComponent<DetachChildrenOnDestroy>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->_detachChildren.size(), 1u);
    // Going back to the pool must also take the charge off the crate's list. Otherwise destroying
    // the crate later would still reach a charge that has already left it.
    Pool::Despawn(placeable->gameObject());
    EXPECT_TRUE(list->_detachChildren.empty());
    EXPECT_FALSE(placeable->IsPlaced);
    EXPECT_EQ(placeable->transform().parent(), nullptr);
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    Ref<Placeable> kept(placeable);
    Object::Destroy(*crate);
    w.world.Frames(2);
    EXPECT_TRUE(w.Blasts().empty()) << "its surface's end is no longer its business";
    EXPECT_TRUE(kept) << "it did not die with the crate";
}

} // namespace
