/*
 * Builds the screen interface in code: the item picker with its opening buttons, the quick weapon
 * bar, the rail hint's clip with its preloader, and the popup. A click on an opening button
 * activates the picker window and asks its InventoryPanel for one database; the item buttons come
 * from a registered template, and PickerGrid lays them out. BuildVideoPreloader must run before
 * BuildPopup, which hands its video texture to the preloader's clip groups. Callbacks hold Refs
 * and test them, as the widgets may be gone when a click arrives.
 */
#include "content/Picker.h"

#include "content/UiParts.h"

#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoClip.h"
#include "interface/hud/GUITimer.h"
#include "interface/hud/HorizontalGrid.h"
#include "interface/hud/PointerWhileShown.h"
#include "interface/inventory/FastSelectorPanel.h"
#include "interface/inventory/InventoryPanel.h"
#include "interface/inventory/SelectableItemDefault.h"
#include "interface/inventory/Selector.h"
#include "interface/popup/Notification.h"
#include "interface/popup/PreloadVideos.h"
#include "interface/popup/ScaleButton.h"
#include "interface/popup/TweenShowHideScale.h"

#include <cmath>
#include <utility>
#include <vector>

namespace content {

using namespace engine;
using namespace ui;

namespace {

const Color kWindow{0.09f, 0.11f, 0.15f, 0.95f};
const Color kTile{0.18f, 0.21f, 0.28f, 1};
const Color kButton{0.22f, 0.5f, 0.86f, 1};
const Color kAccent{0.98f, 0.72f, 0.2f, 1};
// The template's name in the registry. BuildPicker registers and finds it by this one constant.
constexpr const char* kItemButton = "UI.ItemButton";

// The picker's item button: a tile with the icon above the name.
void BuildItemButton(GameObject& root) {
    // Fills the bare object it is given. The icon and the name stay blank here; the button gets
    // references to both for the record it will show.
    RectTransform& rect = root.AddComponent<RectTransform>();
    rect.SetSizeDelta(Vector2(120, 120));
    Paint(root, kTile, true);
    auto& button = root.AddComponent<Korvane::UI::SelectableItemDefault>();
    GameObject& icon = Box("Icon", root.transform(), Vector2(0.5f, 1), Vector2(0, -8), Vector2(84, 76));
    button._imageIco = Ref<Image>(&Paint(icon, Color::white));
    GameObject& name = Box("Name", root.transform(), Vector2(0.5f, 0), Vector2(0, 6), Vector2(112, 26));
    button._nameField = Ref<Text>(&Write(name, "", 14));

    // The chosen record's tile wears an accent frame.
    GameObject& frame = CreateUIObject("Chosen", &root.transform());
    Stretch(frame);
    // Four strips, 3 thick and as long as the tile's side of 120. They do not follow the tile's
    // size, so a change there must be repeated here.
    for (auto [anchor, size] :
         {std::pair{Vector2(0.5f, 1), Vector2(120, 3)}, std::pair{Vector2(0.5f, 0), Vector2(120, 3)},
          std::pair{Vector2(0, 0.5f), Vector2(3, 120)}, std::pair{Vector2(1, 0.5f), Vector2(3, 120)}})
        Paint(Box("Edge", frame.transform(), anchor, Vector2::zero, size), kAccent);
    frame.SetActive(false);
    // Makes a feedback player with a single entry that turns the frame on or off. The players sit
    // beside the frame and not inside it, so they stay active while it is hidden.
    auto frameSwitch = [&](const char* player, FeedbackSetActive::Mode mode) {
        auto& feedback = CreateUIObject(player, &root.transform()).AddComponent<FeedbackPlayer>();
        auto& entry = feedback.Add<FeedbackSetActive>();
        entry.target = Ref<GameObject>(&frame);
        entry.mode = mode;
        return Ref<FeedbackPlayer>(&feedback);
    };
    button._selectionPlayer = frameSwitch("ChosenOn", FeedbackSetActive::Mode::Activate);
    button._deselectionPlayer = frameSwitch("ChosenOff", FeedbackSetActive::Mode::Deactivate);
}

// Keeps the given order and leaves out names that do not load, so the result can be shorter than
// the list or empty; BuildPicker checks for the empty case.
std::vector<Ref<Korvane::InventoryDB>> Databases(std::initializer_list<const char*> names) {
    std::vector<Ref<Korvane::InventoryDB>> found;
    for (const char* name : names)
        if (auto* db = Resources::Load<Korvane::InventoryDB>(name)) found.emplace_back(db);
    return found;
}

// Lays the spawned item buttons out in rows when the picker shows a database.
class PickerGrid final : public Behaviour {
public:
    Ref<Transform> _items;
    // Repeated each frame after the ordinary updates, so buttons spawned or hidden meanwhile fall
    // into place without anyone calling the grid.
    void LateUpdate() override {
        Transform* items = _items.get();
        if (!items) return;
        constexpr int kColumns = 5;
        constexpr float kCell = 132;
        int index = 0;
        for (int i = 0; i < items->childCount(); ++i) {
            Transform* child = items->GetChild(i);
            // A hidden button takes no cell, because index grows only for active ones; the rows
            // close up without gaps.
            if (!child->gameObject().activeSelf()) continue;
            RectTransform& rect = GetRectTransform(child->gameObject());
            rect.SetAnchors(Vector2(0, 1), Vector2(0, 1));
            rect.SetPivot(Vector2(0, 1));
            // Whole division gives the row and the remainder the column: index 7 is column 2, row
            // 1, at (264, -132). Five columns need 4 * 132 + 120 = 648, which fits the panel's
            // width of 652.
            rect.SetAnchoredPosition(Vector2((index % kColumns) * kCell, -(index / kColumns) * kCell));
            ++index;
        }
    }
};

} // namespace

void BuildPicker() {
    // Registered on the first build only; a later one finds the template already there. The lookup
    // that follows can therefore be dereferenced.
    if (!Template::Find(kItemButton)) Template::Register(kItemButton, BuildItemButton);
    const Template& itemButton = *Template::Find(kItemButton);
    GameObject& root = OverlayCanvas("Picker", 50);

    // The window: tabs along its top, the item grid, a close button.
    GameObject& window =
        Box("PickerWindow", root.transform(), Vector2(0.5f, 0.5f), Vector2::zero, Vector2(700, 470));
    // Stays inactive after this function too: the opening buttons show it and the close button
    // hides it.
    window.SetActive(false);
    Paint(window, kWindow, true);
    window.AddComponent<PointerWhileShown>();
    GameObject& items = Box("Items", window.transform(), Vector2(0, 1), Vector2(24, -70), Vector2(652, 380));
    auto& picker = window.AddComponent<Korvane::UI::InventoryPanel>();
    picker._itemsPanel = Ref<Transform>(&items.transform());
    // Works on the same object that the panel has as its items panel.
    window.AddComponent<PickerGrid>()._items = Ref<Transform>(&items.transform());

    auto& selector = window.AddComponent<Korvane::Selector>();
    // In the same order as the two databases loaded below, because a tab passes on an index and
    // not a name.
    const char* tabNames[] = {"Weapons", "Skins"};
    for (int i = 0; i < 2; ++i) {
        // Each step of 150 is a tab of 140 and a gap of 10: the tabs start at x 24 and 174.
        GameObject& tab =
            Box("Tab", window.transform(), Vector2(0, 1), Vector2(24 + i * 150.0f, -16), Vector2(140, 40));
        tab.SetActive(false);
        MakeButton(tab, kButton);
        FillText(tab.transform(), tabNames[i], 18);
        auto& tabButton = tab.AddComponent<Korvane::UI::SelectorButtonWithInt>();
        tabButton._selector = Ref<Korvane::Selector>(&selector);
        Ref<Korvane::UI::InventoryPanel> owner(&picker);
        tabButton.OnSelect.AddListener(&picker, [owner](int index) {
            if (owner) owner->ShowSubgroup(index);
        });
        selector.Objects.emplace_back(&tabButton);
        // The selector and the panel both list the tabs, in one order, so an index means the same
        // tab to both.
        picker._subGroupsButtons.emplace_back(&tabButton);
    }
    // Weapons and skins share one group with tabs, while props form a group of their own. A group
    // whose data did not load is not added.
    std::vector<Ref<Korvane::InventoryDB>> tabs = Databases({"items/Weapons.json", "items/Skins.json"});
    if (!tabs.empty())
        picker.InventoryGroups.push_back(
            std::make_unique<Korvane::UI::InventoryPanel::InventoryMultyGroup>(std::move(tabs), itemButton));
    if (auto* props = Resources::Load<Korvane::InventoryDB>("items/Props.json"))
        picker.InventoryGroups.push_back(std::make_unique<Korvane::UI::InventoryPanel::InventoryGroup>(
            Ref<Korvane::InventoryDB>(props), itemButton));
    GameObject& close = Box("Close", window.transform(), Vector2(1, 1), Vector2(-16, -16), Vector2(44, 40));
    MakeButton(close, Color(0.75f, 0.24f, 0.22f, 1));
    FillText(close.transform(), "X", 20);
    Ref<GameObject> windowRef(&window);
    Ref<Korvane::UI::InventoryPanel> pickerRef(&picker);
    // The group is hidden first, while the window and its panel are still active.
    close.GetComponent<Button>()->onClick.AddListener(&window, [windowRef, pickerRef] {
        if (pickerRef) pickerRef->HideActiveGroup();
        if (windowRef) windowRef->SetActive(false);
    });

    // The HUD buttons that open it on a database.
    struct Opener {
        const char* caption;
        const char* database;
        float x;
    };
    // The buttons stand 114 apart: 104 wide plus a gap of 10.
    for (Opener opener :
         {Opener{"Weapons", "items/Weapons.json", 16}, Opener{"Skins", "items/Skins.json", 130},
          Opener{"Props", "items/Props.json", 244}}) {
        GameObject& button =
            Box("Open", root.transform(), Vector2(0, 1), Vector2(opener.x, -80), Vector2(104, 38));
        MakeButton(button, kWindow);
        FillText(button.transform(), opener.caption, 17, kAccent);
        auto* db = Resources::Load<Korvane::InventoryDB>(opener.database);
        // Without its database the button is still drawn but gets no listener, and the loop goes
        // on to the next one.
        if (!db) continue;
        Ref<Korvane::InventoryDB> dbRef(db);
        button.GetComponent<Button>()->onClick.AddListener(&window, [windowRef, pickerRef, dbRef] {
            if (!windowRef || !pickerRef || !dbRef) return;
            // The window comes first: it has been inactive since it was built, so the first click
            // wakes its components before ShowGroup uses them.
            windowRef->SetActive(true);
            pickerRef->ShowGroup(*dbRef);
        });
    }

    // The quick weapon bar, bottom centre.
    GameObject& bar = Box("QuickBar", root.transform(), Vector2(0.5f, 0), Vector2(0, 16), Vector2(360, 80));
    bar.SetActive(false);
    auto& grid = bar.AddComponent<HorizontalGrid>();
    grid._offset = 8;
    auto& panel = bar.AddComponent<FastSelectorPanel>();
    panel._grid = Ref<HorizontalGrid>(&grid);
    // Four slots of 80 with three gaps of 8 take 344 of the bar's 360. All are created at the
    // centre, and the grid gets them to space out.
    for (int i = 0; i < 4; ++i) {
        GameObject& slotObject =
            Box("Slot", bar.transform(), Vector2(0.5f, 0.5f), Vector2::zero, Vector2(80, 80));
        Paint(slotObject, Color(0.09f, 0.11f, 0.15f, 0.8f), true);
        auto& slot = slotObject.AddComponent<FastSelectorItem>();
        slot._back = Ref<RectTransform>(&GetRectTransform(slotObject));
        GameObject& icon =
            Box("Icon", slotObject.transform(), Vector2(0.5f, 0.5f), Vector2(0, 6), Vector2(52, 52));
        // Fully transparent, so a slot without an item shows no white square.
        Image& iconImage = Paint(icon, Color(1, 1, 1, 0));
        slot._icon = Ref<Image>(&iconImage);
        GameObject& name =
            Box("Name", slotObject.transform(), Vector2(0.5f, 0), Vector2(0, 2), Vector2(78, 18));
        slot._nameField = Ref<Text>(&Write(name, "", 11));
        GameObject& frame =
            Box("Frame", slotObject.transform(), Vector2(0.5f, 1), Vector2(0, 4), Vector2(80, 4));
        Paint(frame, kAccent);
        frame.SetActive(false);
        slot._selectionFrame = Ref<GameObject>(&frame);
        // The panel gets the slot and the grid its rectangle, in the same order, so slot numbers
        // and places agree.
        panel._items.emplace_back(&slot);
        grid.Items.emplace_back(&GetRectTransform(slotObject));
    }
    bar.SetActive(true);
}

// A short looping clip drawn in code: a rider sliding down a rail and jumping off, the hint
// the level's rail popup plays.
VideoClip& RailHintClip() {
    // Drawn once and then reused: a second call returns the clip already registered.
    if (auto* known = Resources::Load<VideoClip>(kRailHintClip)) return *known;
    constexpr int kWidth = 128, kHeight = 72, kFrames = 36;
    std::vector<std::vector<Color32>> frames;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<Color32> pixels(kWidth * kHeight, Color32(24, 30, 40, 255));
        // Runs from 0 to 35/36 and does not reach 1.
        const float t = static_cast<float>(f) / kFrames;
        // The rail's row grows with x, from 22 at x 8 to 49 at x 119. With row 0 at the top, that
        // is a slope down to the right.
        auto railY = [](float x) { return 20 + 0.25f * x; };
        for (int x = 8; x < 120; ++x) {
            const int y = static_cast<int>(railY(static_cast<float>(x)));
            // Two rows thick. The writes need no bounds test, as the largest row is 50 of 72 and
            // the largest column 119 of 128; check this again when changing the slope or the size.
            for (int dy = 0; dy < 2; ++dy)
                pixels[static_cast<size_t>((y + dy) * kWidth + x)] = Color32(150, 160, 175, 255);
        }
        const float x = 12 + t * 100;
        // The jump begins after four fifths of the clip: frame 28 is still on the rail, frame 29
        // is lifted by about 0.3 and the last frame by about 10.3.
        const float lift = t > 0.8f ? (t - 0.8f) * 60 : 0;
        // The centre is 7 above the rail for a radius of 5, which leaves a small gap. It goes from
        // (12, 16) in the first frame to (109, 29) in the last. The lift is subtracted because
        // smaller rows are higher.
        const int cx = static_cast<int>(x), cy = static_cast<int>(railY(x) - 7 - lift);
        // Fills a disc by testing each point of an 11 by 11 square against the squared radius, 25.
        // Points outside the picture are dropped before the index is computed, or they would write
        // into another row or past the end.
        for (int py = -5; py <= 5; ++py)
            for (int px = -5; px <= 5; ++px)
                if (px * px + py * py <= 25 && cy + py >= 0 && cy + py < kHeight && cx + px >= 0 &&
                    cx + px < kWidth)
                    pixels[static_cast<size_t>((cy + py) * kWidth + cx + px)] = Color32(240, 130, 40, 255);
        // Moved, not copied; the next pass makes a new buffer filled with the background.
        frames.push_back(std::move(pixels));
    }
    auto clip = std::make_unique<VideoClip>();
    clip->SetFrames(kWidth, kHeight, 24, std::move(frames));
    // Resources takes over the clip, and BuildRailHint later loads it by the same name. The cast
    // goes back from the type that Add returns.
    return static_cast<VideoClip&>(Resources::Add(std::move(clip), kRailHintClip));
}

// The group gets its clip here but no texture; BuildPopup supplies that.
void BuildVideoPreloader() {
    GameObject& object = GameObject::Create("PreloadVideos");
    object.SetActive(false);
    auto& preload = object.AddComponent<PreloadVideos>();
    PreloadVideos::VideoGroup group;
    group._clips.emplace_back(&RailHintClip());
    preload._groups.push_back(std::move(group));
    object.SetActive(true);
}

void BuildPopup() {
    GameObject& root = OverlayCanvas("Popup", 300);
    GameObject& panel =
        Box("Notification", root.transform(), Vector2(0.5f, 0.5f), Vector2::zero, Vector2(560, 360));
    panel.SetActive(false);
    Paint(panel, kWindow, true);
    panel.AddComponent<PointerWhileShown>();
    auto& scale = panel.AddComponent<TweenShowHideScale>();
    // The panel is its own holder, so the tween shows and hides the object it sits on.
    scale._holderGO = Ref<GameObject>(&panel);

    auto& popup = panel.AddComponent<Korvane::UI::Notification>();
    popup._tweenShowHideScale = Ref<TweenShowHideScale>(&scale);
    // The single text and the pair below it share the strip along the panel's top. All three start
    // empty, and the popup has a reference to each.
    GameObject& single = Box("Text", panel.transform(), Vector2(0.5f, 1), Vector2(0, -20), Vector2(520, 70));
    popup._textSingle = Ref<Text>(&Write(single, "", 20));
    GameObject& up = Box("TextUp", panel.transform(), Vector2(0.5f, 1), Vector2(0, -16), Vector2(520, 36));
    popup._textUp = Ref<Text>(&Write(up, "", 22, kAccent));
    GameObject& down =
        Box("TextDown", panel.transform(), Vector2(0.5f, 1), Vector2(0, -54), Vector2(520, 36));
    popup._textDown = Ref<Text>(&Write(down, "", 17));
    GameObject& holder =
        Box("Image", panel.transform(), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(200, 140));
    popup._imageHolder = Ref<Transform>(&holder.transform());

    // One texture with several holders: the popup, the image that shows it and the preloader's
    // groups. At 256 by 144 it has the proportions of the rail clip, at twice its size.
    auto texture = std::make_shared<RenderTexture>(256, 144);
    // A group that already has a texture keeps it. If no preloader exists yet, the loop is skipped
    // and its groups remain without this texture.
    popup._videoTexture = texture;
    // The popup's clips play into its texture.
    if (PreloadVideos* preload = PreloadVideos::Instance())
        for (PreloadVideos::VideoGroup& group : preload->_groups)
            if (!group._videoTexture) group._videoTexture = texture;
    GameObject& video =
        Box("Video", panel.transform(), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(256, 144));
    video.AddComponent<RawImage>().SetTexture(texture);
    video.SetActive(false);
    popup._videoImage = Ref<GameObject>(&video);

    GameObject& accept =
        Box("Accept", panel.transform(), Vector2(0.5f, 0), Vector2(-90, 20), Vector2(160, 48));
    MakeButton(accept, kButton);
    accept.AddComponent<ScaleButton>();
    popup._buttonText = Ref<Text>(&FillText(accept.transform(), "OK", 20));
    GameObject& close = Box("Close", panel.transform(), Vector2(0.5f, 0), Vector2(90, 20), Vector2(160, 48));
    MakeButton(close, Color(0.3f, 0.33f, 0.4f, 1));
    FillText(close.transform(), "Close", 20);
    popup._closeButton = Ref<GameObject>(&close);
    // Has the place and size of the Close button, so the countdown can stand in for it; it starts
    // hidden.
    GameObject& countdown =
        Box("CloseTimer", panel.transform(), Vector2(0.5f, 0), Vector2(90, 20), Vector2(160, 48));
    auto& timer = countdown.AddComponent<Korvane::GUITimer>();
    timer._textField = Ref<Text>(&Write(countdown, "00:03", 20, Color(0.7f, 0.74f, 0.8f, 1)));
    // Runs on unscaled time, so it goes on counting when the game's time is slowed or stopped.
    timer._isUnscaled = true;
    countdown.SetActive(false);
    popup._closeTimer = Ref<Korvane::GUITimer>(&timer);
    Ref<Korvane::UI::Notification> popupRef(&popup);
    accept.GetComponent<Button>()->onClick.AddListener(&popup, [popupRef] {
        if (popupRef) popupRef->Accept();
    });
    close.GetComponent<Button>()->onClick.AddListener(&popup, [popupRef] {
        if (popupRef) popupRef->Close();
    });
    // Activated after the texts, buttons and video are assigned, so the popup's components wake
    // with their references filled.
    panel.SetActive(true);
}

} // namespace content
