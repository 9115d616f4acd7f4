// The scene singletons other parts of the game switch, the input blocker and the tap panel.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/objects/Signals.h"
#include "interface/controls/AttackOptionEnabler.h"
#include "interface/controls/BTSButton.h"
#include "interface/controls/ExitButton.h"
#include "interface/controls/HitButtonSettings.h"
#include "interface/controls/InputLock.h"
#include "interface/controls/RaycastPanel.h"
#include "interface/controls/ScrollUI.h"
#include "interface/controls/UIDefaultControls.h"
#include "tests/support/TestWorld.h"
#include "world/building/BTS_Controller.h"
#include "world/triggers/RaycastInteractionTarget.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;
using Korvane::AttackOptionEnabler;
using Korvane::HitButtonSettings;

namespace {

TEST(InputLock, TheBlockerShowsWhileAnyLockIsHeldAndTheCountOutlivesIt) {
    TestWorld world;
    GameObject& blocker = CreateUIObject("Blocker");
    // The lock count is held apart from the blocker, which only shows whether it is above zero.
    // Two locks bring it to 2, so releasing the first leaves 1 and the blocker stays; the second
    // release hides it.
    blocker.AddComponent<InputLockObject>();
    EXPECT_FALSE(blocker.activeSelf()) << "nothing locks it yet";

    GameObject& a = world.Create("LockA");
    a.AddComponent<InputLock>();
    GameObject& b = world.Create("LockB");
    b.AddComponent<InputLock>();
    EXPECT_TRUE(blocker.activeSelf());
    EXPECT_EQ(InputLockObject::lockCount(), 2);
    a.SetActive(false);
    EXPECT_TRUE(blocker.activeSelf()) << "one lock is still held";
    b.SetActive(false);
    EXPECT_FALSE(blocker.activeSelf());

    // A lock held while the blocker is replaced: the newcomer wakes shown and the old one goes.
    b.SetActive(true);
    // A Ref tests false once its object is destroyed, which a plain reference could not tell. The
    // frame below gives the removal time to finish.
    Ref<GameObject> older(&blocker);
    GameObject& newer = CreateUIObject("Blocker2");
    newer.AddComponent<InputLockObject>();
    world.Frames(1);
    EXPECT_FALSE(older) << "the older blocker is gone";
    EXPECT_TRUE(newer.activeSelf());
    EXPECT_EQ(InputLockObject::Instance(), newer.GetComponent<InputLockObject>());
    // The lock was taken under the older blocker, yet its release hides the newer one: the count
    // carried over, and Instance already names the newcomer.
    b.SetActive(false);
    EXPECT_FALSE(newer.activeSelf());
    EXPECT_EQ(InputLockObject::lockCount(), 0);
}

TEST(ScrollUI, StaysHiddenWhenItsParentIsEnabledWhileSwitchedOff) {
    TestWorld world;
    GameObject& parent = CreateUIObject("Hud");
    GameObject& scroll = CreateUIObject("Scroll", &parent.transform());
    scroll.AddComponent<ScrollUI>();
    EXPECT_FALSE(scroll.activeSelf()) << "hidden when it wakes";

    ScrollUI::SetEnabled(true);
    EXPECT_TRUE(scroll.activeInHierarchy());
    ScrollUI::SetEnabled(false);
    // With the parent off, switching the child on sets only its own flag and does not make it
    // active in the scene. Enabling the parent is then the moment at which the last value given to
    // SetEnabled must win over that flag.
    parent.SetActive(false);
    scroll.SetActive(true); // a layout switching everything under it on
    parent.SetActive(true);
    EXPECT_FALSE(scroll.activeSelf());

    ScrollUI::SetEnabled(true);
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_TRUE(scroll.activeInHierarchy()) << "wished on, it stays on";
}

TEST(SceneToggles, EntryPointsWithoutTheirObjectWarnOnceAndDoNothing) {
    struct Case {
        const char* warning;
        std::function<void(bool)> call;
    } cases[] = {
        {"ExitButton.SetEnabled", ExitButton::SetEnabled},
        {"ScrollUI.SetEnabled", ScrollUI::SetEnabled},
        {"UIDefaultControls.SetEnabled", UIDefaultControls::SetEnabled},
    };
    // One world serves the three cases, so its log keeps growing; each case counts only the lines
    // holding its own warning text.
    TestWorld world;
    for (const Case& c : cases) {
        // Both values are passed, so the single warning expected below covers two calls.
        c.call(true);
        c.call(false);
        int said = 0;
        for (const auto& line : world.log().Lines())
            said += line.text.find(c.warning) != std::string::npos;
        EXPECT_EQ(said, 1) << c.warning;
    }
}

TEST(SceneToggles, TheExitButtonHidesWhenItWakesAndFollowsSetEnabled) {
    TestWorld world;
    GameObject& exit = CreateUIObject("Exit");
    exit.AddComponent<ExitButton>();
    EXPECT_FALSE(exit.activeSelf());
    ExitButton::SetEnabled(true);
    EXPECT_TRUE(exit.activeSelf());
    ExitButton::SetEnabled(false);
    EXPECT_FALSE(exit.activeSelf());
}

// A source of activation as a tool with a second attack would be.
class Source : public Component, public Korvane::IActivatableDeactivatable {
public:
    // Activate and Deactivate do nothing but raise these, so a change to the button can only come
    // from whoever subscribed.
    Event<> activated, deactivated;
    void Activate() override { activated.Invoke(); }
    Event<>& OnActivate() override { return activated; }
    void Deactivate() override { deactivated.Invoke(); }
    Event<>& OnDeactivate() override { return deactivated; }
};

// Members are initialized in the order they are declared, so root has to stay above the image,
// caption and extra button built on it. The tests create a TestWorld before constructing one.
struct HitButton {
    GameObject& root = CreateUIObject("Hit");
    Image& image = root.AddComponent<Image>();
    Text& text = CreateUIObject("Caption", &root.transform()).AddComponent<Text>();
    GameObject& extra = CreateUIObject("Extra", &root.transform());
    Text& extraText = extra.AddComponent<Text>();
    std::shared_ptr<Sprite> fist = Sprite::Create(nullptr, Rect(0, 0, 64, 48));
    HitButtonSettings* settings = nullptr;

    // The default sprite and caption are set first, and root is inactive while the references are
    // filled, so the settings wake with a complete button whose face they can later give back. The
    // extra button is switched off last and starts hidden.
    HitButton() {
        image.SetSprite(fist);
        text.SetText("Hit");
        root.SetActive(false);
        settings = &root.AddComponent<HitButtonSettings>();
        settings->_image = Ref<Image>(&image);
        settings->_text = Ref<Text>(&text);
        settings->_optionalButton = Ref<GameObject>(&extra);
        settings->_optionalButtonText = Ref<Text>(&extraText);
        root.SetActive(true);
        extra.SetActive(false);
    }
};

TEST(HitButtonSettings, ToolsPutTheirFaceOnTheButtonAndGiveTheDefaultBack) {
    TestWorld world;
    HitButton button;
    EXPECT_EQ(HitButtonSettings::Instance(), button.settings);
    // Its size differs from the default 64 by 48 in both directions, so the checks on sizeDelta
    // show both that the override resized the button and that the reset undid it.
    auto hand = Sprite::Create(nullptr, Rect(0, 0, 100, 80));
    button.settings->OverrideSprite(hand);
    button.settings->OverrideText("Grab");
    EXPECT_EQ(button.image.sprite(), hand);
    EXPECT_EQ(GetRectTransform(button.root).sizeDelta(), Vector2(100, 80)) << "at the sprite's size";
    EXPECT_EQ(button.text.text(), "Grab");
    button.settings->ResetSprite();
    button.settings->ResetText();
    EXPECT_EQ(button.image.sprite(), button.fist);
    EXPECT_EQ(GetRectTransform(button.root).sizeDelta(), Vector2(64, 48));
    EXPECT_EQ(button.text.text(), "Hit");

    button.settings->DisableMainButton();
    EXPECT_FALSE(button.root.activeSelf());
    // Brings the button back with a new sprite and caption in one call, while it is still switched
    // off.
    button.settings->EnableMainButton(hand, "Shoot");
    EXPECT_TRUE(button.root.activeSelf());
    EXPECT_EQ(button.text.text(), "Shoot");
}

TEST(HitButtonSettings, TheAdditionalButtonFollowsItsSourceAndASourceWithoutAButtonIsHarmless) {
    TestWorld world;
    GameObject& tool = world.Create("Tool");
    Source& source = tool.AddComponent<Source>();
    // Switched off while the enabler gets its source and caption, so that both are set before it
    // is enabled.
    tool.SetActive(false);
    auto& enabler = tool.AddComponent<AttackOptionEnabler>();
    enabler.ActivatableDeactivatable = Ref<Component>(&source);
    enabler._buttonText = "Throw";
    tool.SetActive(true);

    source.Activate(); // no hit button in the scene yet
    source.Deactivate();

    // The button appears after the enabler has been enabled and used once. The round below passes
    // only if the button is looked up at the time of activation, not remembered from the start.
    HitButton button;
    source.Activate();
    EXPECT_TRUE(button.extra.activeSelf());
    EXPECT_EQ(button.extraText.text(), "Throw");
    source.Deactivate();
    EXPECT_FALSE(button.extra.activeSelf());
}

TEST(RaycastPanel, ATapActivatesTheInteractionTargetUnderIt) {
    TestWorld world;
    GameObject& eye = world.Create("Camera");
    Camera& camera = eye.AddComponent<Camera>();
    // Level with the lever and five units in front of it, so the lever lies straight ahead of the
    // camera.
    eye.transform().SetPosition(Vector3(0, 1, -5));
    GameObject& lever = world.Create("Lever");
    lever.transform().SetPosition(Vector3(0, 1, 0));
    lever.AddComponent<BoxCollider>();
    int used = 0;
    lever.AddComponent<RaycastInteractionEvent>().OnActivated.Add([&] { ++used; });
    GameObject& panel = world.Create("TapPanel");
    panel.AddComponent<RaycastPanel>()._camera = Ref<Camera>(&camera);
    // A physics step and a frame pass before the first tap, so that the new collider and the panel
    // are in place.
    world.FixedSteps(1);
    world.Frames(1);

    // The tap point is projected through the camera rather than written as pixels, so it does not
    // depend on the screen size.
    const Vector3 centre = camera.WorldToScreenPoint(Vector3(0, 1, 0));
    struct Case {
        const char* what;
        Vector2 at;
        // A running total, not a count per tap: the first tap brings it to 1, and the tap at the
        // sky must leave it at 1.
        int used;
    } cases[] = {
        {"on the lever", Vector2(centre.x, centre.y), 1},
        {"beside it, at the sky", Vector2(centre.x + 300, centre.y + 200), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The move, the press and the release each get a frame of their own, so they are seen as
        // separate steps of one tap.
        world.input().MouseMove(c.at);
        world.Frames(1);
        world.input().Press("<Mouse>/leftButton");
        world.Frames(1);
        world.input().Release("<Mouse>/leftButton");
        world.Frames(1);
        EXPECT_EQ(used, c.used);
    }
}

} // namespace

namespace {

// Build mode as the button sees it: a controller that notes camera entries.
class NotingBuildMode : public Korvane::Building::BTS_Controller {
public:
    int cameraEntries = 0;
    // This override replaces the base Awake, so it has to register the instance itself; otherwise
    // the button would find no build mode. The empty overrides below keep the double free of real
    // building work.
    void Awake() override { _instance.KeepLast(*this); }
    void EnableWIthCamera() override { ++cameraEntries; }
    void SetObject(const engine::Template*) override {}
    void Exit() override {}
};

TEST(BTSButtonTest, ATapEntersBuildModeWithItsCameraAndNothingHappensWithoutBuildMode) {
    engine::testing::TestWorld world;
    GameObject& button = engine::CreateUIObject("BuildMode");
    auto& tap = button.AddComponent<BTSButton>();
    engine::PointerEventData click;
    tap.OnPointerClick(click); // no build mode in the scene: nothing to do
    auto& mode = world.Create("BuildMode").AddComponent<NotingBuildMode>();
    tap.OnPointerClick(click);
    // The count of 1 belongs to the second click alone, since the controller did not exist at the
    // first.
    EXPECT_EQ(mode.cameraEntries, 1);
}

} // namespace
