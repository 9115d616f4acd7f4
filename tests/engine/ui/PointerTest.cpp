/*
 * Drives the UI with simulated pointer samples and checks which objects react, in what order and
 * with what data. A fixture sets an 800 x 600 screen and a root canvas, tests add objects under
 * it, and SetPointer feeds in a position and a pressed flag for one pointer id. Advancing the
 * world by a frame, or calling ProcessPointers, comes before the results are read. Results are
 * read from three places: the names that button listeners push into a shared list, the log of a
 * recording component, and the state of the widgets themselves. Rectangles are centred on the
 * screen unless offset, so most samples are aimed at (400, 300).
 */
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Records every pointer event it gets, with the pointer's position.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    // Position and delta are copied by value when the event arrives, so an entry keeps what was
    // true at that moment even if the event data changes later.
    struct Entry {
        std::string event;
        Vector2 position;
        Vector2 delta;
    };
    std::vector<Entry> log;
    // Drops the positions so that a test can compare the whole order of events in one expectation.
    // Extra or missing events fail it too, not just wrong ones.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : log)
            names.push_back(e.event);
        return names;
    }
    void Add(const char* e, const PointerEventData& d) { log.push_back({e, d.position, d.delta}); }
    void OnPointerDown(PointerEventData& d) override { Add("down", d); }
    void OnPointerUp(PointerEventData& d) override { Add("up", d); }
    void OnPointerClick(PointerEventData& d) override { Add("click", d); }
    void OnBeginDrag(PointerEventData& d) override { Add("begin", d); }
    void OnDrag(PointerEventData& d) override { Add("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Add("end", d); }
    void OnPointerEnter(PointerEventData& d) override { Add("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Add("exit", d); }
};

// Each test gets a new fixture, and with it a new world, canvas and click list, so nothing carries
// over from one test to the next.
class Pointers : public ::testing::Test {
protected:
    // The world is a member, so it already exists when this body creates objects in it. The
    // resolution is set before the canvas is made and puts the screen centre at (400, 300), which
    // the pointer positions in the tests depend on.
    Pointers() {
        Screen::SetResolution(800, 600);
        canvas = &CreateUIObject("Canvas").AddComponent<Canvas>();
        ui = &world.world().System<UISystem>();
    }
    // A 200 x 100 button in the middle of the screen.
    Button& MakeButton(const char* name, Transform* parent = nullptr,
                       const Vector2& position = Vector2::zero) {
        // Without a parent the button goes directly under the root canvas. With the default
        // position it covers x 300 to 500 and y 250 to 350.
        GameObject& object = CreateUIObject(name, parent ? parent : &canvas->transform());
        RectTransform& rect = GetRectTransform(object);
        rect.SetSizeDelta(Vector2(200, 100));
        rect.SetAnchoredPosition(position);
        object.AddComponent<Image>();
        auto& button = object.AddComponent<Button>();
        // The listener keeps the name pointer itself, not a copy of the text, so the name has to
        // outlive the button. The tests pass string literals, which do.
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    // Press and release are both given before the frame runs, so a full click has to come out of a
    // single frame. Both use the same point, so the tap cannot turn into a drag.
    void Tap(const Vector2& at, int pointer = UISystem::kMousePointerId) {
        ui->SetPointer(pointer, at, true);
        ui->SetPointer(pointer, at, false);
        world.Frames(1);
    }
    testing::TestWorld world;
    Canvas* canvas;
    UISystem* ui;
    // Button names in the order they were clicked. Tests with several phases clear it in between,
    // so that each expectation covers just its own taps.
    std::vector<std::string> clicks;
};

TEST_F(Pointers, AClickReachesTheTopMostButtonAndNotTheOneUnderIt) {
    Button& under = MakeButton("Under");
    // Shifted by 50, this one covers x 350 to 550 while the first covers 300 to 500. A tap at x =
    // 400 is inside both, and one at x = 320 is inside the first alone.
    Button& over = MakeButton("Over", nullptr, Vector2(50, 0));
    Tap(Vector2(400, 300));
    EXPECT_EQ(clicks, std::vector<std::string>{"Over"});
    Tap(Vector2(320, 300)); // only the lower one is there
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));

    // Sibling order decides: the last sibling is drawn, and hit, on top.
    under.transform().SetAsLastSibling();
    clicks.clear();
    Tap(Vector2(400, 300));
    EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
    over.transform().SetAsLastSibling();
    // The raycast lists everything under the point with the topmost first, including the button
    // that would get no click. The size is asserted before indexing, because a shorter list would
    // be read out of bounds.
    std::vector<RaycastResult> hits;
    ui->RaycastAll(Vector2(400, 300), hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, &over.gameObject());
    EXPECT_EQ(hits[1].gameObject, &under.gameObject());
}

TEST_F(Pointers, ACanvasGroupAtAlphaZeroBlocksNothingWhenItDoesNotBlockRaycasts) {
    MakeButton("Under");
    GameObject& overlay = CreateUIObject("Overlay", &canvas->transform());
    auto& group = overlay.AddComponent<CanvasGroup>();
    group.alpha = 0;
    // Same place and size as the first button but later in the hierarchy, so it is on top. It sits
    // below the group's object, which shows that the group's settings reach its descendants.
    MakeButton("Hidden", &overlay.transform());

    Tap(Vector2(400, 300));
    EXPECT_EQ(clicks, std::vector<std::string>{"Hidden"})
        << "alpha alone hides, it does not let pointers through";

    // Alpha is still 0 here. Only the raycast flag changes between the two taps, so that flag
    // alone explains why the lower button is now reached.
    group.blocksRaycasts = false;
    clicks.clear();
    Tap(Vector2(400, 300));
    EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
}

TEST_F(Pointers, NonInteractableButtonsSwallowTheClick) {
    Button& a = MakeButton("A");
    a.SetInteractable(false);
    Tap(Vector2(400, 300));
    EXPECT_TRUE(clicks.empty());
    a.SetInteractable(true);
    // The group sits on the button's own object. The button's own flag is true again at this
    // point, so the false result below can only come from the group: both have to allow
    // interaction.
    auto& group = a.gameObject().AddComponent<CanvasGroup>();
    group.interactable = false;
    EXPECT_FALSE(a.IsInteractable());
    Tap(Vector2(400, 300));
    EXPECT_TRUE(clicks.empty());
    group.interactable = true;
    Tap(Vector2(400, 300));
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(Pointers, ADragSendsBeginDragAndEndWithPositions) {
    GameObject& pad = CreateUIObject("Trackpad", &canvas->transform());
    GetRectTransform(pad).SetSizeDelta(Vector2(300, 300));
    pad.AddComponent<Image>();
    auto& recorder = pad.AddComponent<Recorder>();

    // Five samples are given before one frame runs, and each has to be handled in turn. If only
    // the latest one counted, the press and the drag steps would be lost.
    ui->SetPointer(0, Vector2(400, 300), true);
    ui->SetPointer(0, Vector2(404, 300), true); // below the threshold: no drag yet
    // This point is about 22 pixels from the press, past the drag threshold, so this one sample
    // gives both the begin event and the first drag event.
    ui->SetPointer(0, Vector2(420, 310), true);
    ui->SetPointer(0, Vector2(450, 330), true);
    ui->SetPointer(0, Vector2(450, 330), false);
    world.Frames(1);

    // The release comes before the end of the drag, and no click appears between them. Releasing
    // where the last move ended adds no third drag event.
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"enter", "down", "begin", "drag", "drag", "up", "end"}));
    ASSERT_EQ(recorder.log.size(), 7u);
    EXPECT_EQ(recorder.log[1].position, Vector2(400, 300));
    EXPECT_EQ(recorder.log[2].position, Vector2(420, 310));
    // The delta is measured from the previous sample, not from the press: (420, 310) minus (404,
    // 300) is (16, 10). The small move below the threshold is therefore not counted in it, and the
    // next delta is (450, 330) minus (420, 310), or (30, 20).
    EXPECT_EQ(recorder.log[3].delta, Vector2(16, 10));
    EXPECT_EQ(recorder.log[4].position, Vector2(450, 330));
    EXPECT_EQ(recorder.log[4].delta, Vector2(30, 20));
    EXPECT_EQ(recorder.log[6].position, Vector2(450, 330));
    // No click after a drag; the finger is still known until it is removed.
    EXPECT_NE(ui->GetPointer(0), nullptr);
    // Releasing a finger and removing it are separate steps. The exit event comes with the
    // removal, since the release left the pointer over the pad.
    ui->RemovePointer(0);
    world.Frames(1);
    EXPECT_EQ(ui->GetPointer(0), nullptr);
    EXPECT_EQ(recorder.log.back().event, "exit");
}

TEST_F(Pointers, AShortMoveIsStillAClickAndADragTakenElsewhereCancelsIt) {
    Button& button = MakeButton("Button");
    auto& recorder = button.gameObject().AddComponent<Recorder>();
    ui->SetPointer(UISystem::kMousePointerId, Vector2(400, 300), true);
    // A move of (5, 2) is about 5.4 pixels, still under the threshold, so the release counts as a
    // click.
    ui->SetPointer(UISystem::kMousePointerId, Vector2(405, 302), true);
    ui->SetPointer(UISystem::kMousePointerId, Vector2(405, 302), false);
    world.Frames(1);
    EXPECT_EQ(clicks, std::vector<std::string>{"Button"});
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"enter", "down", "up", "click"}));

    // A scroll area above a button takes the drag: the button gets its up at once, and no click.
    GameObject& area = CreateUIObject("Scroll", &canvas->transform());
    GetRectTransform(area).SetSizeDelta(Vector2(600, 400));
    auto& areaRecorder = area.AddComponent<Recorder>();
    // Inner lies inside the scroll area and, being later in the hierarchy, above the first button.
    // It takes the press, which is why the area's log below has no down or up event although its
    // recorder handles both.
    Button& inner = MakeButton("Inner", &area.transform());
    clicks.clear();
    ui->SetPointer(UISystem::kMousePointerId, Vector2(400, 300), true);
    // Handles the press without running a frame, so the pressed state can be seen before the move
    // that cancels it.
    ui->ProcessPointers();
    EXPECT_TRUE(inner.isPressed());
    // Forty pixels up is past the threshold, yet y = 340 is still inside the button, which ends at
    // 350. The button is let go because the area took the drag, not because the pointer left it.
    ui->SetPointer(UISystem::kMousePointerId, Vector2(400, 340), true);
    world.Frames(1);
    EXPECT_FALSE(inner.isPressed());
    // The release is 5 pixels further on, and that last movement is reported as a second drag
    // event before the end.
    ui->SetPointer(UISystem::kMousePointerId, Vector2(400, 345), false);
    world.Frames(1);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(areaRecorder.Names(), (std::vector<std::string>{"enter", "begin", "drag", "drag", "end"}));
}

TEST_F(Pointers, PressAndReleaseGoToTheNearestHandlerUpTheHierarchy) {
    GameObject& panel = CreateUIObject("Panel", &canvas->transform());
    GetRectTransform(panel).SetSizeDelta(Vector2(400, 400));
    auto& recorder = panel.AddComponent<Recorder>();
    GameObject& icon = CreateUIObject("Icon", &panel.transform());
    GetRectTransform(icon).SetSizeDelta(Vector2(50, 50));
    // The icon has an image to be hit but no handlers, while the panel has handlers but no image.
    // The hit therefore has to be found on the child and its events passed up to the parent.
    icon.AddComponent<Image>();
    Tap(Vector2(400, 300));
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"enter", "down", "up", "click"}));
    EXPECT_TRUE(ui->IsPointerOverGameObject());
    // The panel covers x 200 to 600 and y 100 to 500, so (10, 10) is outside it. The mouse still
    // counts as a pointer after its release, which is why it was over the panel until this move.
    ui->SetPointer(UISystem::kMousePointerId, Vector2(10, 10), false);
    world.Frames(1);
    EXPECT_FALSE(ui->IsPointerOverGameObject());
    EXPECT_EQ(recorder.log.back().event, "exit");
}

TEST_F(Pointers, ASliderFollowsThePressAndTheDrag) {
    GameObject& object = CreateUIObject("RenderScale", &canvas->transform());
    GetRectTransform(object).SetSizeDelta(Vector2(200, 20));
    object.AddComponent<Image>();
    auto& slider = object.AddComponent<Slider>();
    GameObject& fillArea = CreateUIObject("Fill Area", &object.transform());
    // Anchors at opposite corners and a size delta of zero stretch the fill area over the whole
    // slider, so the fill's anchors are fractions of the slider's width.
    GetRectTransform(fillArea).SetAnchors(Vector2(0, 0), Vector2(1, 1));
    GetRectTransform(fillArea).SetSizeDelta(Vector2::zero);
    RectTransform& fill = GetRectTransform(CreateUIObject("Fill", &fillArea.transform()));
    fill.SetSizeDelta(Vector2::zero);
    slider.fillRect = &fill;
    slider.SetMinValue(0.5f);
    slider.SetMaxValue(1.5f);
    std::vector<float> values;
    // Added after the range is set, so a change of value caused by setting the range is not
    // recorded.
    slider.onValueChanged.AddListener([&values](float v) { values.push_back(v); });

    // The slider covers x 300 to 500, so x = 350 is 50 / 200 = 0.25 of the way. In the range 0.5
    // to 1.5 that gives 0.75, while the fill's anchor takes the plain fraction 0.25.
    ui->SetPointer(0, Vector2(350, 300), true); // a quarter along
    world.Frames(1);
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill.anchorMax().x, 0.25f, 1e-4f);
    ui->SetPointer(0, Vector2(452, 305), true); // no threshold for sliders
    // The release moves the slider too, and 600 is beyond its right end, so the value is held at
    // the maximum. The three notifications are 0.75, then 0.5 + 152 / 200 = 1.26, then 1.5.
    ui->SetPointer(0, Vector2(600, 305), false);
    world.Frames(1);
    EXPECT_NEAR(slider.value(), 1.5f, 1e-4f);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[1], 1.26f, 1e-4f);
    slider.SetValueWithoutNotify(0.6f);
    EXPECT_EQ(values.size(), 3u);
    slider.wholeNumbers = true;
    slider.SetValue(1.2f);
    EXPECT_EQ(slider.value(), 1.0f);
}

TEST_F(Pointers, HigherSortingOrderCanvasesAreOnTop) {
    MakeButton("Back");
    auto& front = CreateUIObject("Popup").AddComponent<Canvas>();
    // Both buttons cover the same area but belong to different root canvases, so the order of the
    // canvases decides. The lower value set later takes effect on the next tap without rebuilding
    // anything.
    front.sortingOrder = 10;
    MakeButton("Front", &front.transform());
    Tap(Vector2(400, 300));
    EXPECT_EQ(clicks, std::vector<std::string>{"Front"});
    front.sortingOrder = -1;
    clicks.clear();
    Tap(Vector2(400, 300));
    EXPECT_EQ(clicks, std::vector<std::string>{"Back"});
}

TEST_F(Pointers, ButtonsTintTheirGraphicByState) {
    Button& button = MakeButton("Tinted");
    Image& image = *button.GetComponent<Image>();
    ui->SetPointer(UISystem::kMousePointerId, Vector2(400, 300), true);
    world.Frames(1);
    EXPECT_EQ(image.canvasTint(), button.colors.pressedColor);
    EXPECT_EQ(image.color, Color::white) << "the tint leaves the colour alone";
    // Released in place, the mouse is still over the button, so the tint goes to highlighted and
    // not back to normal.
    ui->SetPointer(UISystem::kMousePointerId, Vector2(400, 300), false);
    world.Frames(1);
    EXPECT_EQ(image.canvasTint(), button.colors.highlightedColor);
    // No frame runs before the next check: disabling the button has to change the tint at once.
    button.SetInteractable(false);
    EXPECT_EQ(image.canvasTint(), button.colors.disabledColor);
}

} // namespace
} // namespace engine
