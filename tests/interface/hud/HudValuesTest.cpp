/*
 * Checks that interface elements follow the values they are bound to: a health number, a health
 * bar, a timer text and a boss bar. The tests build each element, bind it to a source, then change
 * the source and read back the text or the width. The number and the bar share one Health but read
 * it differently, as hit points and as a share of the full amount.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "health/Health.h"
#include "health/HealthWithArmor.h"
#include "interface/ads/IPublicTimer.h"
#include "interface/hud/PublicTimerDrawer.h"
#include "interface/hud/values/BossUI.h"
#include "interface/hud/values/PublicValueDrawer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;
using Korvane::Health;

namespace {

struct Hud {
    TestWorld world;
    GameObject& Ui(std::string_view name, Transform* parent = nullptr) {
        return CreateUIObject(name, parent);
    }
    // The hit points are set while the object is inactive, so Health wakes with the given amount
    // as its starting value.
    Health& MakeHealth(int hp) {
        GameObject& object = world.Create("Body");
        object.SetActive(false);
        auto& health = object.AddComponent<Health>();
        health.HP = hp;
        object.SetActive(true);
        return health;
    }
};

TEST(HudValuesTest, TheHealthNumberStaysInHitPointsAndTheBarFollowsTheShare) {
    Hud hud;
    Health& health = hud.MakeHealth(200);
    GameObject& textObject = hud.Ui("HP");
    textObject.SetActive(false);
    auto& text = textObject.AddComponent<Text>();
    auto& drawer = textObject.AddComponent<PublicValueDrawer>();
    drawer._textField = Ref<Text>(&text);
    drawer._publicValue = Ref<Component>(&health);
    textObject.SetActive(true);
    EXPECT_EQ(text.text(), "200");

    GameObject& barObject = hud.Ui("Bar");
    barObject.SetActive(false);
    auto& image = barObject.AddComponent<Image>();
    GetRectTransform(barObject).SetSizeDelta(Vector2(300, 20));
    auto& bar = barObject.AddComponent<PublicValueWidthImage>();
    bar._image = Ref<Image>(&image);
    bar._publicValue = Ref<Component>(&health);
    barObject.SetActive(true);
    EXPECT_FLOAT_EQ(GetRectTransform(barObject).sizeDelta().x, 300) << "full until the first change";

    health.ApplyDamage(50);
    EXPECT_EQ(text.text(), "150") << "hit points, not the published thousandths";
    // 200 - 50 leaves 150, a share of 0.75, and 0.75 * 300 = 225. The height is checked too, since
    // only the width may change.
    EXPECT_FLOAT_EQ(GetRectTransform(barObject).sizeDelta().x, 225);
    EXPECT_FLOAT_EQ(GetRectTransform(barObject).sizeDelta().y, 20);

    textObject.SetActive(false);
    health.ApplyDamage(50);
    EXPECT_EQ(text.text(), "150") << "a disabled drawer listens no more";
}

TEST(HudValuesTest, ATimerDrawerHidesBelowOneSecondWhenAskedTo) {
    Hud hud;
    struct Countdown : Behaviour, IPublicTimer {
        Event<TimeSpan> updated;
        // Gives zero throughout, so the 00:01 expected below can come only from the event.
        TimeSpan Timer() const override { return {}; }
        Event<TimeSpan>& OnTimerUpdated() override { return updated; }
    };
    auto& countdown = hud.world.Create("Countdown").AddComponent<Countdown>();
    GameObject& object = hud.Ui("Drawer");
    auto& text = object.AddComponent<Text>();
    auto& drawer = object.AddComponent<PublicTimerDrawer>();
    drawer.Timer = Ref<Component>(&countdown);
    drawer._textField = Ref<Text>(&text);
    drawer._disableOnZero = true;
    hud.world.Frames(1);
    // 0.9 and 1 lie on either side of the limit: below a whole second the text is switched off,
    // and at exactly one it comes back.
    countdown.updated.Invoke(TimeSpan::FromSeconds(0.9));
    EXPECT_FALSE(text.enabled());
    countdown.updated.Invoke(TimeSpan::FromSeconds(1));
    EXPECT_TRUE(text.enabled());
    EXPECT_EQ(text.text(), "00:01");
}

TEST(HudValuesTest, TheBossBarShowsTheShareAtOnceAndTheSubFillTrailsIt) {
    Hud hud;
    Health& boss = hud.MakeHealth(1000);
    GameObject& barObject = hud.Ui("BossBar");
    barObject.SetActive(false);
    Image& fill = hud.Ui("Fill", &barObject.transform()).AddComponent<Image>();
    Image& sub = hud.Ui("Sub", &barObject.transform()).AddComponent<Image>();
    fill.rectTransform().SetSizeDelta(Vector2(400, 10));
    sub.rectTransform().SetSizeDelta(Vector2(400, 10));
    auto& bar = barObject.AddComponent<BossUINoMask>();
    bar._healthFill = Ref<Image>(&fill);
    bar._healthSubFill = Ref<Image>(&sub);
    barObject.SetActive(true);

    // Raised after the bar has been enabled, so that the bar is already listening when the boss is
    // announced.
    BossEventsStatic::OnActivateBoss->Invoke(boss);
    boss.ApplyDamage(750);
    // 1000 - 750 leaves a quarter, and a quarter of 400 is 100. It is read with no frame in
    // between, so the main fill must change within the call.
    EXPECT_FLOAT_EQ(fill.rectTransform().sizeDelta().x, 100);
    hud.world.Seconds(0.5f);
    EXPECT_GT(sub.rectTransform().sizeDelta().x, 100);
    // At half a second the sub fill is still wider than 100; by 0.75 seconds it must have caught
    // up to within 0.5.
    hud.world.Seconds(0.25f);
    EXPECT_NEAR(sub.rectTransform().sizeDelta().x, 100, 0.5f);

    boss.Kill();
    EXPECT_FALSE(bar.bossHealth) << "let go of at zero";
}

} // namespace
