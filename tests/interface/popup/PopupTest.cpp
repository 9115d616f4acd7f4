/*
 * Tests the popup panel, its scale effect and the button that shrinks when pressed. The fixture
 * builds the one popup of a scene and lets it hide itself; the tests then open it through the
 * static ShowNotificationS calls, which reach it without a reference. Opening sets texts, image,
 * callbacks and close button, and Close lets the panel scale out before it is switched off. Since
 * showing, hiding and the countdown take simulated time, the checks sit on both sides of the
 * expected moments.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "interface/hud/GUITimer.h"
#include "interface/popup/Notification.h"
#include "interface/popup/ScaleButton.h"
#include "interface/popup/TweenShowHideScale.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;
using Korvane::GUITimer;
using Korvane::UI::Notification;
using Korvane::UI::PopupCallback;

namespace {

void BuildPicture(GameObject& root) {
    CreateUIObject("Picture", &root.transform());
}

// The popup as the game scene holds it: the panel (its own scale holder) with the two
// layouts, the accept caption, the image holder, the close button and its countdown.
class PopupTest : public ::testing::Test {
public:
    TestWorld world;
    GameObject& panel = CreateUIObject("Popup");
    Notification* popup = nullptr;
    TweenShowHideScale* scale = nullptr;
    Text* single = nullptr;
    Text* up = nullptr;
    Text* caption = nullptr;
    GameObject* close = nullptr;
    GUITimer* closeTimer = nullptr;
    Transform* holder = nullptr;
    const Template& picture = Template::Register("PopupTest.Picture", BuildPicture);

    PopupTest() {
        // The panel stays inactive until its fields are set, so that Notification and the scale
        // effect start with their references in place.
        panel.SetActive(false);
        scale = &panel.AddComponent<TweenShowHideScale>();
        scale->_holderGO = Ref<GameObject>(&panel);
        // The lambda captures `this` through [&] and returns the new Text, which the panel's
        // hierarchy owns. The fixture's pointers are valid as long as the panel is.
        auto text = [&](const char* name) {
            return &CreateUIObject(name, &panel.transform()).AddComponent<Text>();
        };
        single = text("Single");
        up = text("Up");
        Text* down = text("Down");
        caption = text("Caption");
        caption->SetText("OK");
        close = &CreateUIObject("Close", &panel.transform());
        closeTimer = &CreateUIObject("CloseTimer", &panel.transform()).AddComponent<GUITimer>();
        holder = &CreateUIObject("Holder", &panel.transform()).transform();
        popup = &panel.AddComponent<Notification>();
        popup->_tweenShowHideScale = Ref<TweenShowHideScale>(scale);
        popup->_textSingle = Ref<Text>(single);
        popup->_textUp = Ref<Text>(up);
        popup->_textDown = Ref<Text>(down);
        popup->_buttonText = Ref<Text>(caption);
        popup->_closeButton = Ref<GameObject>(close);
        popup->_closeTimer = Ref<GUITimer>(closeTimer);
        popup->_imageHolder = Ref<Transform>(holder);
        panel.SetActive(true);
        world.Frames(1); // the panel hides itself when it starts
    }
};

TEST_F(PopupTest, ASecondPopupReplacesTheFirstAndItsImage) {
    EXPECT_FALSE(panel.activeSelf());
    Notification::ShowNotificationS("first", &picture, nullptr, nullptr, false);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(single->text(), "first");
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Notification image"));
    Notification::ShowNotificationS("second", &picture, nullptr, nullptr, false);
    // A frame passes before the children are counted, which gives the first popup's image time to
    // be removed. Without that removal the count would be 2.
    world.Frames(1);
    EXPECT_EQ(holder->childCount(), 1) << "exactly one image object under the holder";
    EXPECT_EQ(single->text(), "second");

    // The call with two texts uses the other layout: the upper line must come on and the single
    // line, still on from the popup before, must go off.
    Notification::ShowNotificationS("upper", "lower", &picture, nullptr, nullptr, false);
    EXPECT_TRUE(up->gameObject().activeSelf());
    EXPECT_FALSE(single->gameObject().activeSelf());
}

TEST_F(PopupTest, TheCloseButtonWaitsBehindItsCountdownWhenAskedTo) {
    Notification::ShowNotificationS("wait", &picture, nullptr, nullptr, true);
    EXPECT_FALSE(close->activeSelf());
    EXPECT_TRUE(closeTimer->gameObject().activeSelf());
    // Checked at 2.9 s and again at 3.1 s, so the countdown has to end in between. The button and
    // the timer swap places: one is on while the other is off.
    world.Seconds(2.9f);
    EXPECT_FALSE(close->activeSelf());
    world.Seconds(0.2f);
    EXPECT_TRUE(close->activeSelf());
    EXPECT_FALSE(closeTimer->gameObject().activeSelf());
}

TEST_F(PopupTest, ACustomCaptionLastsUntilThePopupIsSwitchedOff) {
    Notification::ShowNotificationS("buy", &picture, nullptr, nullptr, false, "Take it");
    EXPECT_EQ(caption->text(), "Take it");
    popup->Close();
    // The caption returns to "OK" when the panel is switched off, not when Close is called;
    // otherwise the player would see the text change during the scale-out.
    EXPECT_EQ(caption->text(), "Take it") << "still on while it scales out";
    world.Seconds(0.4f);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(caption->text(), "OK");
}

TEST_F(PopupTest, ButtonsRunTheOpenersCallbacksOnlyWhileTheOpenerExists) {
    int accepted = 0, closed = 0;
    GameObject& opener = world.Create("Opener");
    // The first callback is tied to an object and runs only while that object exists. The second
    // has no owner. Both write to locals of this test, so they must not run after it ends.
    Notification::ShowNotificationS("x", &picture, PopupCallback(opener, [&] { ++accepted; }),
                                    PopupCallback([&] { ++closed; }), false);
    popup->Accept();
    EXPECT_EQ(accepted, 1);
    Object::Destroy(opener);
    // The frame lets the destruction take effect before Accept asks whether the opener is still
    // there.
    world.Frames(1);
    popup->Accept();
    EXPECT_EQ(accepted, 1) << "the opener is gone: nothing runs";
    popup->Close();
    EXPECT_EQ(closed, 1) << "an unbound callback still runs";
}

TEST(PopupStaticTest, WithNoPopupTheCallsReturnWithOneWarning) {
    TestWorld world;
    // The cast gives the null pointer the type of the image parameter. Two calls with one warning
    // expected show that the message is not repeated for each call.
    Notification::ShowNotificationS("a", static_cast<const Template*>(nullptr), nullptr, nullptr, false);
    Notification::ShowNotificationS("b", static_cast<const Template*>(nullptr), nullptr, nullptr, false);
    EXPECT_EQ(world.log().Count(LogLevel::Warning), 1);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning,
                                     "Notification: a popup was asked for with no popup in the scene"));
}

TEST(ScalePanelTest, ShowingAHiddenPanelThatHoldsItselfActivatesTwiceAndScalesInOnce) {
    TestWorld world;
    GameObject& object = world.Create("Panel");
    auto& scale = object.AddComponent<TweenShowHideScale>();
    scale._holderGO = Ref<GameObject>(&object);
    // The panel is created active and hides itself during this first frame, which is the state
    // Show has to start from.
    world.Frames(1);
    EXPECT_FALSE(object.activeSelf());
    int activated = 0;
    scale.OnActivate().Add([&] { ++activated; });
    scale.Show();
    // A single Show raises the event twice when the panel is its own holder, so a listener must
    // bear being called again. The scale must still run once, from the partial value at 0.15 s to
    // 1 by 0.35 s.
    EXPECT_EQ(activated, 2);
    world.Seconds(0.15f);
    const float midway = object.transform().localScale().x;
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 1);
    world.Seconds(0.2f);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1);
}

TEST(ScaleButtonTest, AQuickPressRaisesItsEventWhileTheButtonStillShrinks) {
    TestWorld world;
    GameObject& object = CreateUIObject("Button");
    auto& button = object.AddComponent<Button>();
    auto& effect = object.AddComponent<ScaleButton>();
    int pressed = 0;
    effect.OnPressed.AddListener([&] { ++pressed; });
    button.Press();
    EXPECT_TRUE(effect.isPressed());
    world.Seconds(0.1f);
    EXPECT_EQ(pressed, 0);
    world.Seconds(0.1f);
    // The event comes between 0.1 s and 0.2 s after the press. The scale below 1 shows that it
    // does not wait for the button to return to its full size.
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(effect.isPressed());
    EXPECT_LT(object.transform().localScale().x, 1);
}

} // namespace
