// The ultimates: the one slot of the game, the controller that plays it on Ultimate, the
// green saw's blasts, the stacking time freeze and the button that follows the slot.
#include "engine/core/Time.h"
#include "foundation/objects/Signals.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/Health.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/ultimates/CharacterUltimateController.h"
#include "weapons/ultimates/GreenSawUltimate.h"
#include "weapons/ultimates/TimeUltimate.h"
#include "weapons/ultimates/UltimateButton.h"

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {

// A switch worked by hand. It keeps no on or off state, so activating it twice raises the event
// twice, which the repeated-activation test relies on.
class Source : public Component, public IActivatableDeactivatable {
public:
    void Activate() override { _on.Invoke(); }
    void Deactivate() override { _off.Invoke(); }
    Event<>& OnActivate() override { return _on; }
    Event<>& OnDeactivate() override { return _off; }

private:
    Event<> _on, _off;
};

// Fixture with a controller tied to the character's source, a button that follows the slot and a
// count of the slot's remove events. Ultimates are added by each test under the controller and
// tied to a source of its choice.
class Ultimates : public ::testing::Test {
protected:
    TestWorld world;
    CharacterUltimateController* controller = nullptr;
    Source* character = nullptr;
    GameObject* buttonObject = nullptr;
    int removes = 0;

    void SetUp() override {
        world.input();
        character = &world.Create("Character").AddComponent<Source>();
        GameObject& object = world.Create("Controller");
        // Inactive until its source is set, so the controller has it when it is first enabled.
        object.SetActive(false);
        controller = &object.AddComponent<CharacterUltimateController>();
        controller->ActivateDeactivateWith = Ref<Component>(character);
        object.SetActive(true);
        buttonObject = &world.Create("UltimateButton");
        buttonObject->AddComponent<UltimateButton>();
        UltimateControllerAbstract::OnUltimateRemove->Add([this] { ++removes; });
        world.Frames(1);
    }

    // Builds an ultimate as a child of the controller. The object is activated last, so the
    // ultimate starts with its source and UseState already set.
    template <class U>
    U& Add(const char* name, Component& source) {
        GameObject& object = world.Create(name, &controller->transform());
        object.SetActive(false);
        auto& ultimate = object.AddComponent<U>();
        ultimate.UseState = false;
        ultimate.ActivateDeactivateWith = Ref<Component>(&source);
        object.SetActive(true);
        return ultimate;
    }
    // The slot is shared by the whole game and not held by this controller; null means it is
    // empty.
    Ultimate* Current() const { return UltimateControllerAbstract::Ultimate->get(); }
    // Runs one frame with the key down and one with it up, so a second call counts as a new press.
    void PressUltimate() {
        world.input().Press("<Keyboard>/q");
        world.Frames(1);
        world.input().Release("<Keyboard>/q");
        world.Frames(1);
    }
};

// The saw follows the character and the time ultimate follows the lever, so the two sources can
// fill and empty the slot independently.
TEST_F(Ultimates, OneSlotFilledAndEmptiedByTheSourcesWithTheButtonFollowing) {
    Source& lever = world.Create("Lever").AddComponent<Source>();
    Ultimate& saw = Add<GreenSawUltimate>("Saw", *character);
    Ultimate& time = Add<TimeUltimate>("Time", lever);
    EXPECT_FALSE(buttonObject->activeSelf()) << "hidden while the slot is empty";

    character->Activate();
    EXPECT_EQ(Current(), &saw);
    EXPECT_TRUE(buttonObject->activeSelf());
    lever.Activate();
    EXPECT_EQ(Current(), &time) << "setting replaces";
    // Kept as the game has it: the first source's deactivation empties the slot whoever holds it.
    character->Deactivate();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_FALSE(buttonObject->activeSelf());
    // The player's controller also hands the time ultimate its own source; the lever still
    // registers it.
    lever.Activate();
    EXPECT_EQ(Current(), &time);
    EXPECT_TRUE(buttonObject->activeSelf());
}

// Handlers added anew by each of the three activations would raise the remove event three times on
// the single deactivation.
TEST_F(Ultimates, RepeatedActivationsKeepOneHandlerPerSource) {
    Add<GreenSawUltimate>("Saw", *character);
    for (int i = 0; i < 3; ++i)
        character->Activate();
    character->Deactivate();
    EXPECT_EQ(removes, 1) << "each activation's SetUltimate must not add the handlers again";
}

// The log line tells a press that was heard with an empty slot from one that was not heard at all,
// as neither raises the play count.
TEST_F(Ultimates, OnlyTheListeningControllerPlaysTheCurrentUltimate) {
    Ultimate& saw = Add<GreenSawUltimate>("Saw", *character);
    int plays = 0;
    saw.OnUltimatePlay.Add([&] { ++plays; });
    PressUltimate();
    EXPECT_EQ(plays, 0) << "not listening before it is activated";
    EXPECT_FALSE(world.log().Contains(LogLevel::Info, "Char ult call"));

    controller->Activate();
    PressUltimate();
    EXPECT_EQ(plays, 0) << "no current ultimate: only the log line";
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Char ult call"));

    character->Activate();
    // The controller is already listening from the direct call above, so a listener added twice
    // would make the next press count 2.
    controller->Activate();
    PressUltimate();
    EXPECT_EQ(plays, 1) << "a second Activate adds no second listener";
    controller->Deactivate();
    PressUltimate();
    EXPECT_EQ(plays, 1);
}

// Every play brings its own three blasts, 2, 3 and 4 s after it. A second play at 0.5 s therefore
// adds blasts at 2.5, 3.5 and 4.5 between those of the first, and neither play cancels or delays
// the other.
TEST_F(Ultimates, TheGreenSawBlastsAtTwoThreeAndFourSecondsAfterEachPlay) {
    struct Case {
        const char* name;
        std::vector<float> plays;
        std::vector<float> blasts;
    };
    for (const Case& c : {Case{"one play", {0}, {2, 3, 4}},
                          Case{"twice within 2 s", {0, 0.5f}, {2, 2.5f, 3, 3.5f, 4, 4.5f}}}) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so blasts and lost hit points do not carry over.
        TestWorld fresh;
        GameObject& target = fresh.Create("Target");
        target.SetActive(false);
        target.AddComponent<BoxCollider>();
        auto& health = target.AddComponent<Health>();
        // Enough hit points to outlast all the blasts, so each one shows as a loss.
        health.HP = 1000000;
        target.SetActive(true);
        GameObject& sawObject = fresh.Create("Saw");
        auto& saw = sawObject.AddComponent<GreenSawUltimate>();
        // The saw and the target both stay at the origin, so the distance is zero and the full
        // damage is due.
        saw._damagePoint = Ref<Transform>(&sawObject.transform());
        saw._damageRadius = 3;
        fresh.Frames(1);

        std::vector<float> blasts;
        std::vector<int> hits;
        int last = health.HP;
        float start = Time::time();
        size_t next = 0;
        // Runs a second past the last expected blast at 4.5 s, so one too many would show in the
        // count.
        while (Time::time() - start < 5.5f) {
            float now = Time::time() - start;
            // The small slack absorbs rounding in the summed frame times; without it a play due at
            // 0.5 s could slip to the next frame.
            if (next < c.plays.size() && now >= c.plays[next] - 1e-4f) {
                saw.PlayUltimate().Forget(&saw);
                ++next;
            }
            fresh.Frames(1);
            // Blasts are seen as a change of hit points over a frame. Two in the same frame would
            // be recorded as one, so the plays are set half a second apart.
            if (health.HP != last) {
                blasts.push_back(Time::time() - start);
                hits.push_back(last - health.HP);
                last = health.HP;
            }
        }
        ASSERT_EQ(blasts.size(), c.blasts.size());
        for (size_t i = 0; i < blasts.size(); ++i) {
            EXPECT_NEAR(blasts[i], c.blasts[i], 0.05f) << i;
            EXPECT_EQ(hits[i], GreenSawUltimate::kDamage) << "the full points at the centre";
        }
    }
}

// The first play freezes at 2 s for 3 s, until 5. The second, at 2.5 s, takes effect at 4.5 s,
// when 0.5 s is left, and 0.5 + 3 moves the end to 8 s. The checks stand 0.2 s on either side of
// that.
TEST_F(Ultimates, APlayDuringTheTimeFreezeAddsItsDurationAndOneUnfreezeFollows) {
    GameObject& object = world.Create("Time");
    auto& ult = object.AddComponent<TimeUltimate>();
    ult._timeStopDuration = 3;
    int unfreezes = 0;
    GlobalFreezer::OnUnfreeze->Add([&] { ++unfreezes; });
    float start = Time::time();
    // Runs frames until t seconds after the start, not for t seconds, so the calls must come in
    // rising order. It relies on Time::time going on during the freeze, or the loop would not end.
    auto at = [&](float t) {
        while (Time::time() - start < t)
            world.Frames(1);
    };
    ult.PlayUltimate().Forget(&ult);
    at(1.9f);
    EXPECT_FALSE(GlobalFreezer::IsFreezed());
    at(2.1f);
    EXPECT_TRUE(GlobalFreezer::IsFreezed());
    at(2.5f);
    ult.PlayUltimate().Forget(&ult); // freezes again at 4.5 with 0.5 s left: 3.5 s more
    at(7.8f);
    EXPECT_TRUE(GlobalFreezer::IsFreezed()) << "a lone freeze would have ended at 5 s";
    at(8.2f);
    EXPECT_FALSE(GlobalFreezer::IsFreezed());
    EXPECT_EQ(unfreezes, 1);
}

} // namespace
