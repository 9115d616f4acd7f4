/*
 * Checks that an exception thrown by game code stays inside the call that raised it. A component
 * is told which of its steps should throw; the engine catches it, logs one error and disables the
 * component, while its neighbours go on updating. Event handlers follow the same rule, with the
 * owning component being the one disabled. A rethrow scope suspends the rule for as long as it
 * lives.
 */
#include "engine/core/GameCode.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Throws "boom" at one step and counts its frame steps.
class Thrower : public Behaviour {
public:
    explicit Thrower(std::string step) : _step(std::move(step)) {}
    int updates = 0;
    int fixedUpdates = 0;
    int lateUpdates = 0;
    void Awake() override { Maybe("Awake"); }
    void OnEnable() override {
        Maybe("OnEnable");
        // An Invoke has to be scheduled by something, so the "Invoke" case sets it up here with no
        // delay and throws from the callback instead of from a lifecycle step.
        if (_step == "Invoke") Invoke("later", 0, [this] { Maybe("Invoke"); });
    }
    void Start() override { Maybe("Start"); }
    void Update() override {
        // Counted before the throw, so a call that fails is included in the count.
        ++updates;
        Maybe("Update");
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        Maybe("FixedUpdate");
    }
    void LateUpdate() override {
        ++lateUpdates;
        Maybe("LateUpdate");
    }
    void Maybe(const std::string& step) {
        if (step == _step) throw std::runtime_error("boom");
    }

private:
    std::string _step;
};

class Counter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

} // namespace

TEST(GameCodeTest, AThrowingStepLogsDisablesItsComponentAndTheFrameGoesOn) {
    // step | the log line's step name
    const struct {
        const char* step;
        // Only the first row spells out the tail about disabling; the other rows name just the
        // part that differs.
        const char* logged;
    } cases[] = {
        {"Awake", "Awake of 'faulty' (Thrower) threw: boom; the component is disabled"},
        {"OnEnable", "OnEnable of 'faulty' (Thrower) threw: boom"},
        {"Start", "Start of 'faulty' (Thrower) threw: boom"},
        {"Update", "Update of 'faulty' (Thrower) threw: boom"},
        {"FixedUpdate", "FixedUpdate of 'faulty' (Thrower) threw: boom"},
        {"LateUpdate", "LateUpdate of 'faulty' (Thrower) threw: boom"},
        {"Invoke", "Invoke 'later' of 'faulty' (Thrower) threw: boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TestWorld world;
        // One healthy component is made before the faulty one and one after it, so a loop cut
        // short by the throw would show up as a low count in the second.
        auto& before = world.Create("before").AddComponent<Counter>();
        // Awake and OnEnable run inside this call, so in those two cases the exception must be
        // caught here and a usable reference still returned.
        auto& thrower = world.Create("faulty").AddComponent<Thrower>(c.step);
        auto& after = world.Create("after").AddComponent<Counter>();
        world.Frames(3);
        world.Frames(3);
        EXPECT_TRUE(world.log().Contains(LogLevel::Error, c.logged));
        EXPECT_EQ(world.log().Count(LogLevel::Error), 1) << "one line, and the step is not called again";
        EXPECT_FALSE(thrower.enabled());
        // The bound is loose because a fixed step need not come due in the very first frame.
        EXPECT_LE(thrower.updates, 3) << "disabled within the first frames";
        // Twice 3 frames make 6 updates, so no frame was lost to the exception.
        EXPECT_EQ(before.updates, 6);
        EXPECT_EQ(after.updates, 6) << "the components after it still run";
    }
}

TEST(GameCodeTest, AThrowingHandlerFailsAloneAndDisablesItsOwner) {
    TestWorld world;
    Event<int> event;
    auto& faulty = world.Create("listener").AddComponent<Counter>();
    int seen = 0;
    // The first handler throws before the summing one is reached, so a sum of 2 + 3 = 5 proves
    // that both calls went on past it.
    event.Add(&faulty, [](int) { throw std::logic_error("bad value"); });
    event.Add([&](int value) { seen += value; });
    // An int has no what() text, and this handler has no owner, so the log line carries a fixed
    // phrase and no component is disabled for it.
    event.Add([](int) { throw 7; });
    event.Invoke(2);
    event.Invoke(3);
    EXPECT_EQ(seen, 5) << "the handlers after a throwing one still run";
    EXPECT_FALSE(faulty.enabled());
    EXPECT_TRUE(
        world.log().Contains(LogLevel::Error, "An event handler of 'listener' (Counter) threw: bad value"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Error,
                                     "An event handler threw: an exception that is not a std::exception"));
}

TEST(GameCodeTest, ARethrowScopeLetsTheExceptionThrough) {
    TestWorld world;
    auto& thrower = world.Create("faulty").AddComponent<Thrower>("Update");
    {
        // Lives until the end of the inner block. Within it the exception leaves Frames and the
        // component stays enabled, so the same Update throws again in the later frame.
        GameCode::RethrowScope rethrow;
        EXPECT_THROW(world.Frames(1), std::runtime_error);
    }
    EXPECT_TRUE(thrower.enabled());
    world.Frames(1);
    EXPECT_FALSE(thrower.enabled()) << "outside the scope the rule holds again";
}
