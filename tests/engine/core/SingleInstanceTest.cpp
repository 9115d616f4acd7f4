/*
 * Exercises a place that holds one instance of a component, under two policies for a second
 * claimant. Both component types claim the place in Awake, which has already run when AddComponent
 * returns, so the tests can check the outcome at once. The place is a static member and outlives
 * each object, so it has to empty when its holder is destroyed or releases it.
 */
#include "engine/core/SingleInstance.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Keeps the first instance; a newcomer destroys its own object and sets nothing up.
class First : public Component {
public:
    static First* Instance() { return _instance.get(); }
    bool setUp = false;
    void Awake() override {
        // KeepFirst returns false when another instance holds the place; leaving here keeps setUp
        // false on the duplicate.
        if (!_instance.KeepFirst(*this)) {
            Object::Destroy(gameObject());
            return;
        }
        setUp = true;
    }
    static inline SingleInstance<First> _instance;
};

// The newcomer takes over and reports the one it replaced.
class Last : public Component {
public:
    static Last* Instance() { return _instance.get(); }
    Last* replaced = nullptr;
    void Awake() override { replaced = _instance.KeepLast(*this); }
    static inline SingleInstance<Last> _instance;
};

} // namespace

TEST(SingleInstanceTest, KeepFirstTurnsTheDuplicateAwayBeforeItSetsAnythingUp) {
    TestWorld world;
    auto& first = world.Create("first").AddComponent<First>();
    auto& second = world.Create("second").AddComponent<First>();
    EXPECT_EQ(First::Instance(), &first);
    EXPECT_TRUE(first.setUp);
    EXPECT_FALSE(second.setUp) << "the duplicate's wake returned at once";
    EXPECT_TRUE(First::_instance.KeepFirst(first)) << "the holder claiming again keeps it";
    // Destroy takes effect while the frame runs, so second may be read above this line but not
    // after it.
    world.Frames(1);
    EXPECT_EQ(GameObject::Find("second"), nullptr);

    // First never calls Release, so the place must empty through the destruction alone.
    Object::Destroy(first.gameObject());
    world.Frames(1);
    EXPECT_EQ(First::Instance(), nullptr) << "a destroyed holder frees the place";
    auto& third = world.Create("third").AddComponent<First>();
    EXPECT_EQ(First::Instance(), &third);
}

TEST(SingleInstanceTest, KeepLastHandsThePlaceToTheNewcomer) {
    TestWorld world;
    auto& a = world.Create("a").AddComponent<Last>();
    auto& b = world.Create("b").AddComponent<Last>();
    EXPECT_EQ(a.replaced, nullptr);
    EXPECT_EQ(b.replaced, &a);
    EXPECT_EQ(Last::Instance(), &b);
    EXPECT_EQ(Last::_instance.KeepLast(b), nullptr) << "claiming its own place replaces nobody";
    // The place has passed from a to b, so this call must change nothing; otherwise an old holder
    // on its way out would empty the place under its successor.
    Last::_instance.Release(a);
    EXPECT_EQ(Last::Instance(), &b) << "only the holder gives the place up";
    Last::_instance.Release(b);
    EXPECT_EQ(Last::Instance(), nullptr);
}
