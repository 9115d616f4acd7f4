// Volumes that react to the character's body, distance triggers and the hint popup.
#include "character/player/CurrentPlayerInstance.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "interface/popup/Notification.h"
#include "tests/support/PhysicsFixture.h"
#include "world/triggers/AbstractCharacterTrigger.h"
#include "world/triggers/IInteractable.h"
#include "world/triggers/IShowHide.h"
#include "world/triggers/InteractionDelayIndicator.h"
#include "world/triggers/TriggerAnimatorOnOff.h"
#include "world/triggers/TriggerCharacterDistanceCheck.h"
#include "world/triggers/TriggerCooldown.h"
#include "world/triggers/TriggerShowHide.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;
using namespace Korvane;

namespace {

// Counts the protected handler calls, so a test can set them against the public OnTriggerEntered
// and OnTriggerExited events and check both the totals and the order.
class CountingTrigger : public AbstractCharacterTrigger {
public:
    int enters = 0, exits = 0;

protected:
    void OnTriggerEnterHandler() override { ++enters; }
    void OnTriggerExitHandler() override { ++exits; }
};

class CountingInteractable : public Component, public IInteractable {
public:
    int interactions = 0;
    void Interact() override { ++interactions; }
};

// A trigger box of 2 m at the origin.
template <class T>
T& Volume(TestWorld& w, const char* name = "Volume") {
    GameObject& object = w.Create(name);
    // Still inactive on return, so the caller can fill in the component's fields before anything
    // starts up, and has to call SetActive(true) before the physics can reach the volume. T is
    // added last and finds the box collider in place.
    object.SetActive(false);
    object.AddComponent<BoxCollider>().SetTrigger(true);
    T& volume = object.AddComponent<T>();
    return volume;
}

// A kinematic body 10 m away with one box collider per entry of `colliders` (layer, trigger).
GameObject& Body(TestWorld& w, std::initializer_list<std::pair<int, bool>> colliders) {
    GameObject& body = w.Create("Body");
    body.transform().SetPosition(Vector3(10, 0, 0));
    body.AddComponent<Rigidbody>().SetKinematic(true);
    int i = 0;
    for (auto [layer, trigger] : colliders) {
        GameObject& part = w.Create("Part" + std::to_string(i), &body.transform());
        // The boxes are 0.3 m high and 0.2 m apart, so two parts reach from -0.15 to 0.35 m and
        // both fit well inside the volume. The index is raised here, after the part's name has
        // used it.
        part.transform().SetLocalPosition(Vector3(0, 0.2f * static_cast<float>(i++), 0));
        part.SetLayer(layer);
        auto& box = part.AddComponent<BoxCollider>();
        box.SetSize(Vector3(0.3f, 0.3f, 0.3f));
        box.SetTrigger(trigger);
    }
    return body;
}

// Sets the position directly and then runs two fixed steps, so the enter or exit calls have
// arrived before the caller looks at its counts.
void MoveTo(TestWorld& w, GameObject& body, const Vector3& at) {
    body.transform().SetPosition(at);
    w.FixedSteps(2);
}

TEST(CharacterTrigger, TakesSolidCollidersOfTheCharacterLayerOncePerCollider) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, bool>> colliders;
        bool onlyCharacter;
        int expected;
    };
    const Case cases[] = {
        {"one solid collider on layer 8", {{8, false}}, false, 1},
        {"two solid colliders on layer 8 count twice", {{8, false}, {8, false}}, false, 2},
        {"a trigger collider on layer 8", {{8, true}}, false, 0},
        {"a solid collider on another layer", {{0, false}, {11, false}}, false, 0},
        {"a body on layer 8 without a character, character only", {{8, false}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        auto& volume = Volume<CountingTrigger>(w);
        volume._onlyCharacter = c.onlyCharacter;
        volume.gameObject().SetActive(true);
        int entered = 0, exited = 0;
        volume.OnTriggerEntered.Add([&] {
            ++entered;
            // At the nth event the handler must have run n - 1 times. With two colliders the first
            // event sees 0 and the second sees 1, so the order is checked at each entry and not
            // just in the totals.
            EXPECT_EQ(volume.enters, entered - 1) << "the callback runs before the handler";
        });
        volume.OnTriggerExited.Add([&] { ++exited; });
        GameObject& body = Body(w, c.colliders);
        w.FixedSteps(1);
        MoveTo(w, body, Vector3::zero);
        EXPECT_EQ(entered, c.expected);
        EXPECT_EQ(volume.enters, c.expected);
        MoveTo(w, body, Vector3(10, 0, 0));
        EXPECT_EQ(exited, c.expected);
        EXPECT_EQ(volume.exits, c.expected);
    }
}

// An entry switches the collider off, and the cooldown switches it on again after its delay. A
// delay of -1 gives about one second, 0 reopens almost at once and 2.5 is used as it stands. The
// reopening is found by stepping frames, hence the tolerance of 0.04 s.
TEST(CharacterTrigger, TheCooldownClosesTheColliderForItsDelay) {
    struct Case {
        float delay;
        float closedFor; // seconds the collider stays off (about)
    };
    for (Case c : {Case{-1, 1.0f}, Case{0, 0.0f}, Case{2.5f, 2.5f}}) {
        SCOPED_TRACE(c.delay);
        TestWorld w;
        auto& volume = Volume<CountingTrigger>(w);
        auto& cooldown = volume.gameObject().AddComponent<TriggerCooldown>();
        cooldown._trigger = Ref<AbstractCharacterTrigger>(&volume);
        cooldown._collider = Ref<Collider>(volume.GetComponent<Collider>());
        cooldown.delay = c.delay;
        volume.gameObject().SetActive(true);
        Collider& collider = *volume.GetComponent<Collider>();
        float closedAt = -1;
        volume.OnTriggerEntered.Add([&] { closedAt = Time::time(); });
        GameObject& body = Body(w, {{8, false}});
        body.transform().SetPosition(Vector3::zero);
        // Single frames, so the closed collider is seen before it can reopen, which matters most
        // for a delay of 0. After one second without an entry the loop gives up and the assertion
        // ends the test.
        while (volume.enters == 0 && Time::time() < 1)
            w.Frames(1);
        ASSERT_EQ(volume.enters, 1);
        EXPECT_FALSE(collider.enabled());
        while (!collider.enabled() && Time::time() < closedAt + 5)
            w.Frames(1);
        EXPECT_NEAR(Time::time() - closedAt, c.closedFor, 0.04f);
    }
}

struct DelayedFixture {
    TestWorld w;
    TriggerInteractionDelayed* trigger = nullptr;
    InteractionDelayIndicator* indicator = nullptr;
    CountingInteractable* target = nullptr;
    Image* fill = nullptr;
    GameObject* counting = nullptr; // shown while it counts
    GameObject* idle = nullptr;     // shown while it does not
    GameObject* body = nullptr;

    DelayedFixture() {
        target = &w.Create("Target").AddComponent<CountingInteractable>();
        trigger = &Volume<TriggerInteractionDelayed>(w);
        trigger->_delay = 2;
        trigger->_targetInteractable = Ref<Object>(target);
        trigger->gameObject().SetActive(true);
        GameObject& ui = w.Create("Indicator");
        // The indicator attaches to the trigger's events when it is enabled, so its object stays
        // inactive until the trigger, the image and both lists are set.
        ui.SetActive(false);
        indicator = &ui.AddComponent<InteractionDelayIndicator>();
        indicator->_delayedTrigger = Ref<TriggerInteractionDelayed>(trigger);
        fill = &w.Create("Fill", &ui.transform()).AddComponent<Image>();
        counting = &w.Create("Counting", &ui.transform());
        idle = &w.Create("Idle", &ui.transform());
        indicator->_fillImage = Ref<Image>(fill);
        indicator->_enableOnInteraction.emplace_back(counting);
        indicator->_disableOnInteraction.emplace_back(idle);
        ui.SetActive(true);
        body = &Body(w, {{8, false}});
    }
};

TEST(TriggerInteractionDelayed, LeavingBeforeTheDelayCancelsAndResetsTheFill) {
    DelayedFixture f;
    MoveTo(f.w, *f.body, Vector3::zero);
    // One second of the 2 s delay gives a fill of 0.5. The fixed steps inside MoveTo may add a
    // little time, which the tolerance of 0.05, worth 0.1 s, takes up.
    f.w.Seconds(1);
    EXPECT_NEAR(f.fill->fillAmount(), 0.5f, 0.05f);
    EXPECT_TRUE(f.counting->activeSelf());
    EXPECT_FALSE(f.idle->activeSelf());
    MoveTo(f.w, *f.body, Vector3(10, 0, 0));
    EXPECT_EQ(f.fill->fillAmount(), 0);
    EXPECT_FALSE(f.counting->activeSelf());
    EXPECT_TRUE(f.idle->activeSelf());
    // A timer still running would pass its 2 s within these three seconds, so a count of 0 shows
    // that the exit stopped it.
    f.w.Seconds(3);
    EXPECT_EQ(f.target->interactions, 0) << "cancelled";

    // Staying the whole delay interacts once, and the indicator goes back to idle.
    MoveTo(f.w, *f.body, Vector3::zero);
    f.w.Seconds(2.2f);
    EXPECT_EQ(f.target->interactions, 1);
    EXPECT_FALSE(f.counting->activeSelf());
    EXPECT_TRUE(f.idle->activeSelf());
}

TEST(TriggerInteractionDelayed, TheIndicatorListensOncePerEnable) {
    DelayedFixture f;
    for (int i = 0; i < 3; ++i) {
        // Each disable has to take back the listeners added by the enable before it. Otherwise
        // three rounds on top of the first enable would leave four, and one entry would start the
        // indicator four times.
        f.indicator->SetEnabled(false);
        f.indicator->SetEnabled(true);
    }
    EXPECT_EQ(f.trigger->OnInteractionStart.Count(), 1u);
    EXPECT_EQ(f.trigger->OnTriggerExited.Count(), 1u);
    f.indicator->SetEnabled(false);
    EXPECT_EQ(f.trigger->OnInteractionStart.Count(), 0u);
}

TEST(TriggerCharacterDistanceCheck, ChecksLessOftenFartherAway) {
    struct Case {
        float d2;
        int frames;
    };
    // The argument is a squared distance. The pairs fit half of it in whole frames, held between 1
    // and 40: 20 gives 10, 80 gives 40, and 1000 stays at 40. Infinity and NaN are listed because
    // converting either to int is undefined in C++, so they must be settled while the value is
    // still a float.
    const float inf = std::numeric_limits<float>::infinity();
    for (Case c : {Case{0, 1}, Case{3.9f, 1}, Case{20, 10}, Case{80, 40}, Case{1000, 40}, Case{inf, 40},
                   Case{std::nanf(""), 1}}) {
        SCOPED_TRACE(c.d2);
        EXPECT_EQ(TriggerCharacterDistanceCheck::CheckInterval(c.d2), c.frames);
    }
}

struct DistanceFixture {
    TestWorld w;
    GameObject* player = nullptr;
    TriggerCharacterDistanceCheck* trigger = nullptr;
    int activations = 0, deactivations = 0;

    // Keeps the trigger's object inactive until the radius and both listeners are in place. The
    // player starts at x = 30, a squared distance of 900 and outside the radii used here. The
    // listeners capture this fixture, so it must not be copied or moved afterwards.
    template <class T = TriggerCharacterDistanceCheck>
    T& Make(float radiusSquared) {
        player = &w.Create("Player");
        player->transform().SetPosition(Vector3(30, 0, 0));
        player->AddComponent<CurrentPlayerInstance>();
        GameObject& object = w.Create("Distance");
        object.SetActive(false);
        T& t = object.AddComponent<T>();
        t._targetDistanceQuad = radiusSquared;
        t.OnActivate().Add([this] { ++activations; });
        t.OnDeactivate().Add([this] { ++deactivations; });
        trigger = &t;
        object.SetActive(true);
        return t;
    }
    void PlaceAt(float x) {
        player->transform().SetPosition(Vector3(x, 0, 0));
        // Checks are at most 40 frames apart, so 45 frames hold at least one at the new position,
        // however far away the player was before.
        w.Frames(45);
    }
};

TEST(TriggerCharacterDistanceCheck, ActivatesStrictlyInsideTheSquaredRadius) {
    DistanceFixture f;
    f.Make(16);
    f.w.Frames(4);
    f.player->transform().SetPosition(Vector3::zero);
    // A check made during the four frames before this would have seen a squared distance of 900
    // and put the next one 40 frames off. This single frame could then bring no activation, so the
    // count of 1 pins the first check to the fifth frame.
    f.w.Frames(1);
    EXPECT_EQ(f.activations, 1) << "the first check runs 5 frames after the enable";
    f.PlaceAt(4); // d2 == 16: outside
    EXPECT_EQ(f.deactivations, 1);
    f.PlaceAt(3.9f);
    EXPECT_EQ(f.activations, 2);
    f.PlaceAt(3.5f);
    EXPECT_EQ(f.activations, 2) << "only changes report";

    // Disabling reports nothing and keeps the state; a check without a player is skipped.
    f.trigger->SetEnabled(false);
    // The player leaves while the trigger is off, so no exit is reported. After the player is
    // destroyed the enabled trigger has no position to compare, and the stored inside state
    // survives another 45 frames.
    f.PlaceAt(30);
    EXPECT_EQ(f.deactivations, 1);
    EXPECT_TRUE(f.trigger->_isInside);
    Object::Destroy(f.player);
    f.trigger->SetEnabled(true);
    f.w.Frames(45);
    EXPECT_EQ(f.deactivations, 1);
}

TEST(TriggerCharacterDistanceCheck, ReenablingKeepsOnePoll) {
    DistanceFixture f;
    f.Make(1);
    // Re-enabled while its first poll waits to start, and again while it runs.
    for (int frames : {2, 10}) {
        f.w.Frames(frames);
        for (int i = 0; i < 3; ++i) {
            f.trigger->SetEnabled(false);
            f.trigger->SetEnabled(true);
        }
    }
    f.w.Frames(10);
    int checks = 0;
    auto check = f.trigger->AutoCheckDistanceDelegate;
    f.trigger->AutoCheckDistanceDelegate = [&] {
        ++checks;
        check();
    };
    f.w.Frames(80); // at d2 900 one poll checks every 40 frames
    // Each leftover poll would add two more checks to this number.
    EXPECT_EQ(checks, 2);
}

// The game's popup with its one-text layout: what it shows, and how often it opened.
class ScenePopup {
public:
    explicit ScenePopup(engine::testing::TestWorld& world) : _world(world) {
        GameObject& object = world.Create("Popup");
        object.SetActive(false);
        auto& popup = object.AddComponent<UI::Notification>();
        _text = &world.Create("Text", &object.transform()).AddComponent<Text>();
        popup._textSingle = Ref<Text>(_text);
        object.SetActive(true);
    }
    int opened() const {
        // Counts the lines the popup logs when it opens, matched in full, so a change to that log
        // text would bring this to 0. The result is a running total over the world's log and not
        // the number of popups now showing.
        int n = 0;
        for (const auto& line : _world.log().Lines())
            n += line.text == "Notification image";
        return n;
    }
    std::string text() const { return _text->text(); }
    void close() { UI::Notification::Instance()->Close(); }

private:
    engine::testing::TestWorld& _world;
    Text* _text = nullptr;
};

TEST(CharacterTriggerWithPopup, OpensOnePopupWhileOneShowsAndAgainAfterItCloses) {
    DistanceFixture f;
    ScenePopup popup(f.w);
    auto& trigger = f.Make<CharacterTriggerWithPopup>(4);
    // Set when the trigger is already active, so the text has to be read as the popup opens and
    // not as the trigger starts.
    trigger._popupText = "Ride the rail";
    int closed = 0;
    trigger._onClose.AddListener([&] { ++closed; });
    for (int i = 0; i < 2; ++i) {
        f.PlaceAt(0);
        f.PlaceAt(30);
    }
    EXPECT_EQ(f.activations, 2) << "every approach activates";
    EXPECT_EQ(popup.opened(), 1) << "but only one popup while it shows";
    EXPECT_EQ(popup.text(), "Ride the rail");
    // Closing clears _isShowing and raises _onClose once; after that the next approach can open
    // the popup again. Walking away in the loop above did not do this.
    popup.close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(trigger._isShowing);
    f.PlaceAt(0);
    EXPECT_EQ(popup.opened(), 2) << "it opens again on the next approach";
}

TEST(CharacterTriggerWithPopup, WithoutAPopupItStaysReady) {
    DistanceFixture f;
    auto& trigger = f.Make<CharacterTriggerWithPopup>(4);
    f.PlaceAt(0);
    EXPECT_EQ(f.activations, 1);
    // With no popup to open, the flag has to stay false: no close would come to clear it, and the
    // popup added further down could not open.
    EXPECT_FALSE(trigger._isShowing);
    f.PlaceAt(30);
    f.PlaceAt(0);
    EXPECT_FALSE(trigger._isShowing);
    int said = 0;
    for (const auto& line : f.w.log().Lines())
        said += line.text.rfind("CharacterTriggerWithPopup", 0) == 0;
    EXPECT_EQ(said, 1) << "said once";
    // A popup put in later opens on the next approach.
    ScenePopup popup(f.w);
    f.PlaceAt(30);
    f.PlaceAt(0);
    EXPECT_EQ(popup.opened(), 1);
}

} // namespace

namespace {

// The cast to a reference throws std::bad_cast if another analytics backend is in use, so a test
// fails there and does not read an empty list.
std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (const AnalyticsEvent& e :
         dynamic_cast<JsonLinesAnalytics&>(Services::Current().analytics()).Events())
        names.push_back(e.name);
    return names;
}

TEST(CharacterTriggerAnalytics, SendsOnceAndThenWaitsItsDelay) {
    TestWorld w;
    auto& volume = Volume<CharacterTriggerAnalytics>(w);
    volume._analMessage = "Rail";
    volume.gameObject().SetActive(true);
    // Handed over by a child collider, as a volume made of several shapes does.
    GameObject& child = w.Create("Shape", &volume.transform());
    child.AddComponent<BoxCollider>().SetTrigger(true);
    auto& provider = child.AddComponent<CharacterTriggerProvider>();
    provider._target = Ref<AbstractCharacterTrigger>(&volume);

    GameObject& body = w.Create("Body");
    body.SetLayer(8);
    Collider& shape = body.AddComponent<BoxCollider>();
    // The entries come at 0, 5 and 10 s and send one event. The loop ends at 15 s, so after 16 s
    // more the last entry comes 31 s after the first and sends again. It goes straight to the
    // volume, while the others pass through the provider on the child.
    for (int i = 0; i < 3; ++i) {
        provider.OnTriggerEnter(shape);
        w.Seconds(5);
    }
    EXPECT_EQ(EventNames(), std::vector<std::string>{"Trigger_Rail"});
    w.Seconds(16);
    volume.OnTriggerEnter(shape);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Trigger_Rail", "Trigger_Rail"}));
}

// Several recorders write to one list with their object's name, which makes the order across
// targets visible. The list is not owned: set it before the first Show or Hide and keep it alive
// while calls can come.
class Recorder : public Component, public IShowHide {
public:
    std::vector<std::string>* calls = nullptr;
    void Show() override { calls->push_back("show " + gameObject().name()); }
    void Hide() override { calls->push_back("hide " + gameObject().name()); }
};

TEST(ShowHide, VolumesAndDistanceTriggersSwitchTheirTargetsInOrder) {
    TestWorld w;
    std::vector<std::string> calls;
    std::vector<Ref<Object>> targets;
    for (const char* name : {"First", "Second"}) {
        auto& target = w.Create(name).AddComponent<Recorder>();
        target.calls = &calls;
        targets.emplace_back(&target);
    }
    // A plain game object has no Show or Hide, so the triggers must pass over this entry and still
    // serve the others.
    targets.emplace_back(&w.Create("NotATarget"));

    auto& volume = w.Create("Volume").AddComponent<TriggerShowHide>();
    volume.Targets = targets;
    for (auto [layer, trigger] : {std::pair{8, true}, std::pair{0, false}}) {
        GameObject& other = w.Create("Other");
        other.SetLayer(layer);
        auto& shape = other.AddComponent<SphereCollider>();
        shape.SetTrigger(trigger);
        volume.OnTriggerEnter(shape);
        volume.OnTriggerExit(shape);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"show First", "show Second", "hide First", "hide Second"}))
        << "layer 8 only, trigger colliders included";

    calls.clear();
    // Brings a second world while the first is alive; the targets stay in the first and are
    // reached through their references. Assigning the list after activation is early enough, since
    // the first distance check is still 5 frames off.
    DistanceFixture f;
    auto& near = f.Make<TriggerShowHideCharacterDistanceCheck>(4);
    near.Targets = targets;
    GameObject& events = f.w.Create("Events");
    events.SetActive(false);
    auto& relay = events.AddComponent<TriggerCharacterEvent>();
    relay._trigger = Ref<TriggerCharacterDistanceCheck>(&near);
    std::vector<std::string> raised;
    relay._onEnterEvent.AddListener([&] { raised.push_back("enter"); });
    relay._onExitEvent.AddListener([&] { raised.push_back("exit"); });
    events.SetActive(true);
    f.PlaceAt(0);
    f.PlaceAt(30);
    EXPECT_EQ(calls, (std::vector<std::string>{"show First", "show Second", "hide First", "hide Second"}));
    EXPECT_EQ(raised, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(f.activations, 1);
    EXPECT_EQ(f.deactivations, 1);
}

TEST(TriggerAnimatorOnOff, SettlesThenSleepsUntilABodyOnLayerSevenComes) {
    TestWorld w;
    GameObject& object = w.Create("Machine");
    object.SetActive(false);
    auto& animator = object.AddComponent<Animator>();
    object.AddComponent<SphereCollider>().SetTrigger(true);
    auto& wake = object.AddComponent<TriggerAnimatorOnOff>();
    wake._animator = Ref<Animator>(&animator);
    animator.SetEnabled(false);
    object.SetActive(true);
    w.Frames(2);
    EXPECT_TRUE(animator.enabled()) << "it runs to settle";
    w.Seconds(2.1f);
    EXPECT_FALSE(animator.enabled()) << "nothing near: asleep";

    GameObject& bot = w.Create("Bot");
    bot.SetLayer(7);
    auto& shape = bot.AddComponent<SphereCollider>();
    // No frame runs between these calls, so the entry has to wake the animator at once and the
    // exit has to put it back to sleep without another settling time.
    wake.OnTriggerEnter(shape);
    EXPECT_TRUE(animator.enabled());
    wake.OnTriggerExit(shape);
    EXPECT_FALSE(animator.enabled());
}

} // namespace
