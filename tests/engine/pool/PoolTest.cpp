/*
 * Checks the pool by the order of calls that reach the components of its copies, along with what
 * the pool reports about those copies. A crate template puts two probes on each copy, and they
 * write into one journal. A test spawns or despawns, takes the journal and compares the whole
 * list, so a missing, extra or misplaced call fails it. Taking the journal also empties it, which
 * is how tests drop the entries of their setup steps. Delays are played out by advancing the test
 * world's time.
 */
#include "engine/pool/Pool.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;

namespace {

using Journal = std::vector<std::string>;

// Writes every lifecycle and pool call into a shared journal, prefixed with its name.
class Probe : public Component, public IPoolable {
public:
    Probe(std::string tag, std::shared_ptr<Journal> journal)
        : _tag(std::move(tag)), _journal(std::move(journal)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    // The pool's calls see the copy (the root) already out, and still active when it goes back.
    void OnSpawn() override { Note(Pool::IsSpawned(Root()) ? "OnSpawn" : "OnSpawn while back"); }
    void OnDespawn() override { Note(Root().activeSelf() ? "OnDespawn" : "OnDespawn inactive"); }

private:
    // Climbs to the top of the hierarchy because the pool tracks whole copies: asked from the lid,
    // the state that matters is still that of the crate above it.
    GameObject& Root() const { return transform().root().gameObject(); }
    void Note(const char* what) { _journal->push_back(_tag + " " + what); }
    std::string _tag;
    std::shared_ptr<Journal> _journal;
};

class PoolTest : public ::testing::Test {
protected:
    // Declared before the journal and the template, so it is destroyed after them. Probes still
    // living in the world then hold their own share of the journal and can write to it during
    // teardown.
    TestWorld world;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    // A root probe and an inactive child with its own probe.
    Template crate{"Crate", [j = journal](GameObject& root) {
                       // The journal pointer is copied into each probe, so the probes of all
                       // copies write to one list in call order.
                       root.AddComponent<Probe>("root", j);
                       GameObject& lid = GameObject::Create("Lid", &root.transform());
                       lid.AddComponent<Probe>("lid", j);
                       // An inactive child tells the two kinds of call apart: it gets no Awake or
                       // OnEnable when the crate is spawned, yet OnSpawn and OnDespawn still reach
                       // it.
                       lid.SetActive(false);
                       // A position other than zero lets the parenting test tell the template's
                       // own pose from a default one.
                       root.transform().SetLocalPosition(Vector3(0, 5, 0));
                   }};

    GameObject& SpawnCrate(const Vector3& at = Vector3::zero) {
        return Pool::Spawn(crate, at, Quaternion::identity);
    }
    // Swaps the contents and not the pointer, since the probes keep writing to the same Journal
    // object. Each call returns just what was written since the one before.
    Journal Take() {
        Journal out;
        out.swap(*journal);
        return out;
    }
};

} // namespace

TEST_F(PoolTest, SpawnBuildsThenReusesAnInactiveCopy) {
    GameObject& first = SpawnCrate(Vector3(1, 0, 0));
    EXPECT_EQ(Take(), (Journal{"root Awake", "root OnEnable", "root OnSpawn", "lid OnSpawn"}));
    EXPECT_TRUE(Pool::IsSpawned(first));
    EXPECT_EQ(first.transform().position(), Vector3(1, 0, 0));

    Pool::Despawn(first);
    // Drops the despawn entries, so the next comparison covers the second spawn alone.
    Take();
    GameObject& again = SpawnCrate(Vector3(2, 0, 0));
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.activeSelf());
    EXPECT_EQ(again.transform().position(), Vector3(2, 0, 0));
    // Woken once only; OnEnable again, then the spawn callbacks (inactive children too).
    EXPECT_EQ(Take(), (Journal{"root OnEnable", "root OnSpawn", "lid OnSpawn"}));

    // The only other copy is still out, so there is nothing to reuse and a new one must be built.
    GameObject& second = SpawnCrate();
    EXPECT_NE(&second, &first) << "a copy that is out is never handed out twice";
}

TEST_F(PoolTest, SpawnReusesTheMostRecentlyDespawnedCopyFirst) {
    GameObject& a = SpawnCrate();
    GameObject& b = SpawnCrate();
    GameObject& c = SpawnCrate();
    // Sent back in the order a, c, b and handed out as b, c, a: the inactive copies behave as a
    // stack. The order differs from the creation order, so reuse by age of the object would fail
    // here.
    Pool::Despawn(a);
    Pool::Despawn(c);
    Pool::Despawn(b);
    EXPECT_EQ(&SpawnCrate(), &b);
    EXPECT_EQ(&SpawnCrate(), &c);
    EXPECT_EQ(&SpawnCrate(), &a);
}

TEST_F(PoolTest, DespawnCallbacksRunDuringTheCall) {
    GameObject& copy = SpawnCrate();
    Take();
    Pool::Despawn(copy);
    // OnDespawn comes before the copy is switched off, so components can still act while active.
    // The lid has no OnDisable entry because it was never enabled.
    EXPECT_EQ(Take(), (Journal{"root OnDespawn", "lid OnDespawn", "root OnDisable"}));
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(Pool::IsSpawned(copy));
    EXPECT_TRUE(Pool::IsPooled(copy));
    EXPECT_EQ(Pool::InactiveCount(crate), 1);
}

TEST_F(PoolTest, DoubleDespawnIsANoOp) {
    GameObject& copy = SpawnCrate();
    Pool::Despawn(copy);
    Take();
    Pool::Despawn(copy);
    // A delayed request for a copy that is already back must be ignored too. The one second wait
    // runs past its 0.5 s, so a request that had been queued would show up in the journal.
    Pool::Despawn(copy, 0.5f);
    world.Seconds(1.0f);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Pool::InactiveCount(crate), 1);
    // Listed once: two spawns get two different objects.
    GameObject& a = SpawnCrate();
    GameObject& b = SpawnCrate();
    EXPECT_NE(&a, &b);
}

TEST_F(PoolTest, DelayedDespawnRunsAfterItsScaledTime) {
    GameObject& copy = SpawnCrate();
    Pool::Despawn(copy, 1.0f);
    Take();
    // The delay has 0.1 s left here. Five seconds at time scale 0 add nothing to it, and the final
    // 0.2 s bring the scaled total to 1.1 s, past the 1.0 s asked for.
    world.Seconds(0.9f);
    EXPECT_TRUE(Pool::IsSpawned(copy));
    Time::SetTimeScale(0);
    world.Seconds(5.0f);
    EXPECT_TRUE(Pool::IsSpawned(copy)) << "scaled time stands still at time scale 0";
    Time::SetTimeScale(1);
    world.Seconds(0.2f);
    EXPECT_FALSE(Pool::IsSpawned(copy));
    EXPECT_EQ(Take(), (Journal{"root OnDespawn", "lid OnDespawn", "root OnDisable"}));
}

TEST_F(PoolTest, DelayedDespawnIsDroppedAfterADespawnOrRespawn) {
    struct Case {
        const char* name;
        bool respawn;
    };
    for (const Case c : {Case{"despawned in between", false}, Case{"respawned in between", true}}) {
        SCOPED_TRACE(c.name);
        GameObject& copy = SpawnCrate();
        Pool::Despawn(copy, 1.0f);
        // The delayed request falls due at 1.0 s, but the direct despawn comes at 0.5 s. Waiting
        // another second reaches 1.5 s, so a request that was still alive would have fired by
        // then.
        world.Seconds(0.5f);
        Pool::Despawn(copy);
        if (c.respawn) {
            // The same object must come back, or the case would prove nothing: the old request has
            // to be dropped although its target is out again, because it belonged to the earlier
            // spawn.
            ASSERT_EQ(&SpawnCrate(), &copy);
        }
        Take();
        world.Seconds(1.0f);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(Pool::IsSpawned(copy), c.respawn);
        EXPECT_EQ(copy.activeSelf(), c.respawn);
        if (c.respawn) Pool::Despawn(copy);
    }
}

TEST_F(PoolTest, DespawnOfAnObjectThePoolDidNotMakeDestroysIt) {
    struct Case {
        float delay;
        float destroyedAfter;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.5f, 0.5f}}) {
        GameObject& stranger = world.Create("stranger");
        // Turns false once the object is destroyed, which a plain reference could not show.
        Ref<GameObject> ref(stranger);
        Pool::Despawn(stranger, c.delay);
        EXPECT_FALSE(Pool::IsPooled(stranger));
        if (c.delay > 0) {
            // With a delay of 0.5 s the object is checked at 0.4 s, where it must still live, and
            // at 0.6 s, where it must be gone. Without a delay it must be gone as soon as Despawn
            // returns.
            world.Seconds(c.destroyedAfter - 0.1f);
            EXPECT_TRUE(ref) << "not before its delay";
            world.Seconds(0.2f);
        }
        EXPECT_FALSE(ref);
        world.Frames(1);
    }
}

TEST_F(PoolTest, SurvivesItsCopiesBeingDestroyedByOtherCode) {
    GameObject& back = SpawnCrate();
    GameObject& out = SpawnCrate();
    Pool::Despawn(back);
    Pool::Despawn(out, 1.0f);
    Ref<GameObject> outRef(out);
    // Read now because the object is freed before the comparison. The id is compared and not the
    // address, since a new object may be given the same memory.
    uint64_t backId = back.GetInstanceID();
    // One copy is destroyed while waiting in the pool, the other while out with a despawn pending,
    // so both kinds of bookkeeping are left pointing at a dead object.
    Object::Destroy(back);
    Object::Destroy(out);
    world.Frames(1); // torn down and freed
    ASSERT_FALSE(outRef);
    EXPECT_EQ(Pool::InactiveCount(crate), 0);

    GameObject& fresh = SpawnCrate();
    EXPECT_NE(fresh.GetInstanceID(), backId) << "a destroyed copy is forgotten, not handed out";
    EXPECT_TRUE(fresh.activeSelf());
    world.Seconds(2.0f); // the pending delayed despawn of the destroyed copy is dropped quietly
    EXPECT_TRUE(Pool::IsSpawned(fresh));
}

TEST_F(PoolTest, SpawnUnderAParentAtTheTemplatesOwnPose) {
    Transform& shelf = world.Create("shelf").transform();
    shelf.SetPosition(Vector3(10, 0, 0));
    GameObject& copy = Pool::Spawn(crate, &shelf);
    EXPECT_EQ(copy.transform().parent(), &shelf);
    // The template's local position (0, 5, 0) is applied under the shelf at (10, 0, 0), which
    // gives (10, 5, 0) in the world.
    EXPECT_EQ(copy.transform().position(), Vector3(10, 5, 0));

    // Moved away and sent back; a later spawn at the root puts it at the given pose.
    copy.transform().SetLocalPosition(Vector3(3, 3, 3));
    Pool::Despawn(copy);
    GameObject& again = Pool::Spawn(crate, Vector3(0, 1, 0), Quaternion::Euler(0, 90, 0));
    ASSERT_EQ(&again, &copy);
    EXPECT_EQ(again.transform().parent(), nullptr);
    EXPECT_EQ(again.transform().position(), Vector3(0, 1, 0));
    Pool::Despawn(again);
    // The copy last stood at (0, 1, 0), so finding (0, 5, 0) shows that a spawn without a pose
    // resets it to the template's and does not keep the previous one.
    Pool::Spawn(crate, &shelf);
    EXPECT_EQ(again.transform().localPosition(), Vector3(0, 5, 0)) << "back at the template's own pose";
}

TEST_F(PoolTest, PrewarmedCopiesWakeOnTheirFirstSpawn) {
    EXPECT_EQ(Pool::Prewarm(crate, 3), 3);
    // The number is a level to fill up to, not an amount to add: three copies are already waiting,
    // so asking for two builds none. The return value counts the copies built by that call.
    EXPECT_EQ(Pool::Prewarm(crate, 2), 0);
    EXPECT_EQ(Pool::InactiveCount(crate), 3);
    EXPECT_TRUE(Take().empty()) << "built inactive: nothing woke";
    SpawnCrate();
    EXPECT_EQ(Take(), (Journal{"root Awake", "root OnEnable", "root OnSpawn", "lid OnSpawn"}));
    EXPECT_EQ(Pool::InactiveCount(crate), 2);
}

namespace {
// Sends its own object back as soon as it is enabled.
class BouncesBack : public Component {
public:
    bool sawSpawned = false;
    void OnEnable() override {
        // Runs inside Pool::Spawn, before the caller has its reference. The pool must already know
        // the copy here, or the Despawn that follows would treat it as a foreign object and
        // destroy it.
        sawSpawned = Pool::IsSpawned(gameObject());
        Pool::Despawn(gameObject());
    }
};
} // namespace

TEST_F(PoolTest, AFreshCopyIsPooledBeforeItWakes) {
    Template bouncer("Bouncer", [](GameObject& root) { root.AddComponent<BouncesBack>(); });
    // The returned copy is already back in the pool, so Spawn has to cope with losing it halfway
    // through.
    GameObject& copy = Pool::Spawn(bouncer, Vector3::zero, Quaternion::identity);
    Ref<GameObject> ref(copy);
    EXPECT_TRUE(copy.GetComponent<BouncesBack>()->sawSpawned);
    EXPECT_TRUE(ref) << "despawned, not destroyed as a stranger";
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(Pool::InactiveCount(bouncer), 1);
}
