/*
 * Pins down which state callbacks the machine makes and in what order. States that share one log
 * append their name and the callback to it, and the tests compare that log after entering or
 * stepping. States and transitions are identified by type, and a state has to be added before it
 * can be entered.
 */
#include "engine/fsm/StateMachine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Machine {
    std::vector<std::string> log;
};

// Refers to a Machine it doesn't own, so the Machine must outlive the state. The shared log keeps
// calls on different states in one sequence.
struct Logged : State {
    Machine& m;
    std::string name;
    Logged(Machine& machine, std::string n) : m(machine), name(std::move(n)) {}
    void Enter() override { m.log.push_back(name + ".Enter"); }
    void Run() override { m.log.push_back(name + ".Run"); }
    void RunFixed() override { m.log.push_back(name + ".RunFixed"); }
    void Exit() override { m.log.push_back(name + ".Exit"); }
};
struct IdleState : Logged {
    explicit IdleState(Machine& m) : Logged(m, "Idle") {}
};
struct RunState : Logged {
    explicit RunState(Machine& m) : Logged(m, "Run") {}
};
struct JumpState : Logged {
    explicit JumpState(Machine& m) : Logged(m, "Jump") {}
};
// Serves as a type to ask for; no test adds it.
struct NeverAddedState : State {};

} // namespace

TEST(StateMachineTest, FirstHoldingTransitionInOrderThenTheFrameStep) {
    Machine m;
    StateMachine<Machine> fsm(m);
    fsm.AddState<IdleState>(m);
    fsm.AddState<RunState>(m);
    fsm.AddState<JumpState>(m);
    bool moving = true, jumping = true;
    // Both conditions out of Idle hold, so the order of adding decides and Run wins over Jump.
    fsm.AddTransition<IdleState, RunState>([&] { return moving; });
    fsm.AddTransition<IdleState, JumpState>([&] { return jumping; });
    fsm.AddTransition<RunState, RunState>([] { return true; }); // to itself: never taken
    fsm.Enter<IdleState>();
    m.log.clear();

    // One call takes the transition and also runs the new state, so no frame is lost.
    fsm.Run();
    EXPECT_EQ(m.log, (std::vector<std::string>{"Idle.Exit", "Run.Enter", "Run.Run"}));
    m.log.clear();
    fsm.Run();
    EXPECT_EQ(m.log, (std::vector<std::string>{"Run.Run"}));
    m.log.clear();
    fsm.RunFixed();
    EXPECT_EQ(m.log, (std::vector<std::string>{"Run.RunFixed"}));
}

TEST(StateMachineTest, EnteringAlwaysExitsFirstEvenTheSameState) {
    Machine m;
    StateMachine<Machine> fsm(m);
    fsm.AddState<IdleState>(m);
    fsm.Enter<IdleState>();
    fsm.Enter<IdleState>();
    // The first entry has no Exit before it because no state was current yet.
    EXPECT_EQ(m.log, (std::vector<std::string>{"Idle.Enter", "Idle.Exit", "Idle.Enter"}));
    EXPECT_TRUE(fsm.IsIn<IdleState>());
}

TEST(StateMachineTest, EnteringAStateNeverAddedThrowsTheExactText) {
    Machine m;
    StateMachine<Machine> fsm(m);
    fsm.AddState<IdleState>(m);
    fsm.Enter<IdleState>();
    try {
        // The lookup must fail before the current state is exited, or Idle would be lost.
        fsm.Enter<NeverAddedState>();
        FAIL() << "expected a throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "You didn't add the <NeverAddedState> state!");
    }
    EXPECT_TRUE(fsm.IsIn<IdleState>()) << "a failed enter leaves the current state alone";
}
