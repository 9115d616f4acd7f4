/*
 * Checks how an event keeps and drops its handlers: by an explicit Remove, by the death of an
 * owner object, or by the end of a Subscription. The tests count calls around each removal, and
 * advance a world frame where a destroyed object has to be really gone.
 */
#include "engine/core/Event.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

TEST(EventTest, RaiseWithNoListenerIsSafe) {
    Event<int> event;
    event.Invoke(3);
    SUCCEED();
}

TEST(EventTest, HandlerRemovingItselfAndOthersDuringARaise) {
    Event<> event;
    std::vector<std::string> calls;
    Connection first, second;
    // Captures the connections by reference, since both get their values only after this lambda is
    // made.
    first = event.Add([&] {
        calls.push_back("first");
        event.Remove(first);
        event.Remove(second);
    });
    second = event.Add([&] { calls.push_back("second"); });
    event.Invoke();
    // The raise walks the list as it began; the next raise sees the removals.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    event.Invoke();
    EXPECT_TRUE(calls.empty());
}

TEST(EventTest, SameHandlerAddedTwiceRunsTwiceAndOneRemoveDropsOne) {
    Event<int> event;
    int total = 0;
    auto handler = [&](int value) { total += value; };
    Connection a = event.Add(handler);
    event.Add(handler);
    event.Invoke(1);
    EXPECT_EQ(total, 2);
    // Removes one of two equal handlers, so the next raise adds 1 and the total goes from 2 to 3.
    event.Remove(a);
    event.Invoke(1);
    EXPECT_EQ(total, 3);
}

TEST(EventTest, OwnerBoundHandlerDropsWhenOwnerIsDestroyed) {
    TestWorld world;
    Event<> event;
    int calls = 0;
    GameObject& owner = world.Create("owner");
    event.Add(owner, [&] { ++calls; });
    event.Invoke();
    Object::Destroy(owner);
    // Raised before the frame has run: the handler must already be silent once its owner is marked
    // destroyed.
    event.Invoke();
    world.Frames(1);
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventTest, SubscriptionRemovesOnDestructionAndSurvivesItsHost) {
    TestWorld world;
    Event<> event;
    int calls = 0;
    {
        Subscription subscription(event, event.Add([&] { ++calls; }));
        event.Invoke();
    }
    event.Invoke();
    EXPECT_EQ(calls, 1);

    // The event's host is destroyed first: resetting the subscription touches nothing.
    struct Host : Component {
        Event<> changed;
    };
    auto& host = world.Create("host").AddComponent<Host>();
    // The event lives inside the host, so the subscription is given the host to tell whether the
    // event still exists.
    Subscription late(host.changed, host.changed.Add([] {}), &host);
    Object::Destroy(host.gameObject());
    world.Frames(1);
    late.Reset();
}
