/*
 * Builds the ad interface in code: the simulated advertisement, the ad break with its pacer, and
 * two offers that unlock locked items. Each builder creates the widgets, adds the components that
 * drive them and points the components' fields at the widgets. The offers and the pacer are
 * switched off while they are wired and on again at the end; the break panel is left off.
 * BuildRewardOffers picks the items through LockedItems, so the item databases must be filled
 * before it is called.
 */
#include "content/Ads.h"

#include "content/Items.h"
#include "content/UiParts.h"

#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "interface/ads/CoffeeBreak.h"
#include "interface/ads/EnableAdsByTimer.h"
#include "interface/ads/RewardReadyIndicator.h"
#include "interface/ads/RewardTimer.h"
#include "interface/ads/SimulatedAdView.h"
#include "interface/ads/offers/ItemUnlockDelayed.h"
#include "interface/ads/offers/RewardedButton.h"
#include "interface/ads/offers/WeaponUnlocker.h"
#include "interface/hud/GUITimer.h"
#include "interface/hud/PointerWhileShown.h"
#include "weapons/AbstractWeapon.h"

#include <fmt/format.h>

namespace content {

using namespace engine;
using namespace ui;

namespace {

const Color kPanelColor{0.08f, 0.1f, 0.14f, 0.92f};
const Color kAccent{0.98f, 0.72f, 0.2f, 1};
const Color kButtonColor{0.22f, 0.5f, 0.86f, 1};

// The records not available by default, weapons first. Read from the databases themselves:
// the registry wakes only once the scene is built.
std::vector<Korvane::AbstractItemData*> LockedItems() {
    std::vector<Korvane::AbstractItemData*> weapons, others;
    for (Korvane::InventoryDB* db : ItemDatabases()) {
        for (auto& record : db->Items) {
            // A record without a valid template is skipped as well: the weapon test below looks up
            // its prototype, and both offers hand the template to their unlock component.
            if (!record || record->IsDefaultAvailable || !record->ItemTemplate ||
                !record->ItemTemplate->valid())
                continue;
            // Whether an item is a weapon is read from its template's prototype, not from the
            // record, and nothing is spawned to find out.
            const bool weapon =
                World::Current().Prototype(*record->ItemTemplate).GetComponent<Korvane::AbstractWeapon>();
            (weapon ? weapons : others).push_back(record.get());
        }
    }
    // Each group keeps its database order: locked records hat, rifle, pistol come out as rifle,
    // pistol, hat, so the two offers would show the rifle and the pistol.
    weapons.insert(weapons.end(), others.begin(), others.end());
    return weapons;
}

// The item id stands in for a missing display name, so an offer's label still names its item.
std::string NameOf(const Korvane::AbstractItemData& record) {
    return record.DisplayName.empty() ? record.ItemId : record.DisplayName;
}

// The rewarded unlock: its take (a button), the sign while no ad is loaded, the label while the
// global reward delay runs.
void BuildRewardedOffer(Transform& parent, Korvane::AbstractItemData& item) {
    GameObject& offer = Box("RewardedOffer", parent, Vector2(1, 1), Vector2(-16, -16), Vector2(250, 58));
    // Kept off until the end of the function, so that the components added below do not run before
    // their fields are set.
    offer.SetActive(false);
    Paint(offer, kPanelColor);

    GameObject& take = CreateUIObject("Take", &offer.transform());
    Stretch(take);
    Button& button = MakeButton(take, kButtonColor);
    FillText(take.transform(), fmt::format("Watch an ad: unlock {}", NameOf(item)), 15);
    auto& rewarded = take.AddComponent<RewardedButton>();
    // The button knows the item by its id and the unlocker by its template. Both must come from
    // the same record, or the ad watched for one item would unlock another.
    rewarded.ItemId = item.ItemId;
    rewarded._button = Ref<Button>(&button);
    auto& unlocker = take.AddComponent<Korvane::WeaponUnlocker>();
    unlocker._item = item.ItemTemplate;
    // The callback holds a checked reference instead of a raw pointer, so a reward that arrives
    // after the unlocker is gone does nothing.
    Ref<Korvane::WeaponUnlocker> effect(&unlocker);
    rewarded.OnRewarded.Add(&unlocker, [effect] {
        if (effect) effect->GetReward();
    });

    // The take button, this sign and the waiting label are each stretched over the whole offer.
    // They lie on top of one another, and the indicator is given all three to choose what shows.
    GameObject& unavailable = CreateUIObject("NoAdReady", &offer.transform());
    Stretch(unavailable);
    Write(unavailable, "No ad ready yet", 15, Color(0.7f, 0.74f, 0.8f, 1));

    GameObject& waiting = CreateUIObject("Waiting", &offer.transform());
    Stretch(waiting);
    GameObject& labelObject = CreateUIObject("RewardTimer", &waiting.transform());
    Stretch(labelObject);
    // Only a starting text: the label component gets this field through _timerField.
    Text& text = Write(labelObject, "01:00", 18, kAccent);
    auto& label = labelObject.AddComponent<Korvane::RewardTimer>();
    label._timerField = Ref<Text>(&text);

    auto& indicator = offer.AddComponent<Korvane::RewardReadyIndicator>();
    indicator.rt = Ref<RewardTimerAbstract>(&label);
    indicator._mainTake = Ref<GameObject>(&take);
    indicator._unavailableIndicator = Ref<GameObject>(&unavailable);
    indicator._timerIndicator = Ref<GameObject>(&waiting);
    // Until the ad service is up the indicator changes nothing: the offer starts as unavailable.
    take.SetActive(false);
    waiting.SetActive(false);
    offer.SetActive(true);
}

// The delayed unlock: a countdown to the moment the item is free, then a button.
void BuildDelayedOffer(Transform& parent, Korvane::AbstractItemData& item) {
    // The offset of -82 places this offer under the rewarded one: 16 for the margin, 58 for that
    // offer's height and 8 for the gap. A change to the height there needs a change here.
    GameObject& offer = Box("DelayedOffer", parent, Vector2(1, 1), Vector2(-16, -82), Vector2(250, 44));
    offer.SetActive(false);
    // The whole offer is the button, so a click on the name or the countdown area is meant for it
    // too.
    Button& button = MakeButton(offer, kPanelColor);
    GameObject& name = CreateUIObject("Name", &offer.transform());
    RectTransform& nameRect = GetRectTransform(name);
    // The name takes 62% of the width and the countdown the rest: of 250 units, 155 and 95, or 145
    // and 85 once each side's inset of 10 is taken off.
    nameRect.SetAnchors(Vector2(0, 0), Vector2(0.62f, 1));
    nameRect.SetOffsetMin(Vector2(10, 0));
    nameRect.SetOffsetMax(Vector2::zero);
    Write(name, fmt::format("Free: {}", NameOf(item)), 14, Color::white, TextAnchor::MiddleLeft);
    GameObject& countdown = CreateUIObject("Countdown", &offer.transform());
    RectTransform& countdownRect = GetRectTransform(countdown);
    countdownRect.SetAnchors(Vector2(0.62f, 0), Vector2(1, 1));
    countdownRect.SetOffsetMin(Vector2::zero);
    countdownRect.SetOffsetMax(Vector2(-10, 0));
    Text& text = Write(countdown, "take it", 14, kAccent, TextAnchor::MiddleRight);
    auto& timer = countdown.AddComponent<Korvane::GUITimer>();
    timer._textField = Ref<Text>(&text);
    timer._isUnscaled = true;
    timer._usedConstraints =
        Korvane::GUITimer::Hours | Korvane::GUITimer::Minutes | Korvane::GUITimer::Seconds;
    // The three placeholders go with the three units chosen above, two digits each: 1 hour, 2
    // minutes and 3 seconds read 01:02:03.
    timer.format2 = "{0:00}:{1:00}:{2:00}";
    auto& delayed = offer.AddComponent<Korvane::UI::ItemUnlockDelayed>();
    delayed._item = item.ItemTemplate;
    delayed._timer = Ref<Korvane::GUITimer>(&timer);
    Ref<Korvane::UI::ItemUnlockDelayed> click(&delayed);
    button.onClick.AddListener(&delayed, [click] {
        if (click) click->UnlockClick();
    });
    offer.SetActive(true);
}

} // namespace

void BuildSimulatedAdView() {
    // The canvas orders rank the layers: 1000 here, 200 for the ad break and 20 for the offers, so
    // the advertisement covers both.
    GameObject& root = OverlayCanvas("SimulatedAd", 1000);
    // The view outlives a level load, so it need not be built again for each level; a second call
    // would add a second view.
    World::Current().DontDestroyOnLoad(root);
    auto& view = root.AddComponent<Korvane::SimulatedAdView>();

    // The view sits on the root and only this child is switched off, so the component stays active
    // while the advertisement is hidden.
    GameObject& panel = CreateUIObject("Panel", &root.transform());
    panel.SetActive(false);
    Stretch(panel);
    panel.AddComponent<PointerWhileShown>();
    Paint(panel, Color(0.05f, 0.05f, 0.08f, 0.97f), true);
    GameObject& frame =
        Box("Frame", panel.transform(), Vector2(0.5f, 0.5f), Vector2::zero, Vector2(720, 400));
    Paint(frame, Color(0.14f, 0.16f, 0.22f, 1));
    GameObject& stripe = Box("Stripe", frame.transform(), Vector2(0.5f, 1), Vector2::zero, Vector2(720, 8));
    Paint(stripe, kAccent);

    GameObject& title = Box("Title", frame.transform(), Vector2(0.5f, 1), Vector2(0, -40), Vector2(680, 60));
    view._title = Ref<Text>(&Write(title, "SIMULATED ADVERTISEMENT", 40, kAccent));
    GameObject& detail =
        Box("Detail", frame.transform(), Vector2(0.5f, 1), Vector2(0, -110), Vector2(680, 30));
    // Detail and countdown start blank and are handed to the view to fill in, whereas the note
    // below is fixed text to which no reference is kept.
    view._detail = Ref<Text>(&Write(detail, "", 18, Color(0.75f, 0.78f, 0.85f, 1)));
    GameObject& note = Box("Note", frame.transform(), Vector2(0.5f, 0.5f), Vector2(0, 10), Vector2(640, 60));
    Write(note, "No advertising network runs on the desktop: this panel stands in for one.", 18);
    GameObject& countdown =
        Box("Countdown", frame.transform(), Vector2(0.5f, 0), Vector2(0, 110), Vector2(680, 34));
    view._countdown = Ref<Text>(&Write(countdown, "", 22));
    GameObject& close = Box("Close", frame.transform(), Vector2(0.5f, 0), Vector2(0, 30), Vector2(200, 56));
    view._closeButton = Ref<Button>(&MakeButton(close, kButtonColor));
    view._closeLabel = Ref<Text>(&FillText(close.transform(), "Close", 22));
    view._panel = Ref<GameObject>(&panel);
}

void BuildAdBreak() {
    const AdBreakTimings& timings = Services::Current().config().adBreaks;
    GameObject& root = OverlayCanvas("CoffeeBreak", 200);
    // Stays off when the function ends: the pacer holds this object and the break is not visible
    // from the start.
    root.SetActive(false);
    Stretch(root);
    GameObject& back = CreateUIObject("Back", &root.transform());
    Stretch(back);
    Image& backdrop = Paint(back, Color::black, true);
    GameObject& box = Box("Box", root.transform(), Vector2(0.5f, 0.5f), Vector2::zero, Vector2(420, 170));
    Paint(box, kPanelColor);
    GameObject& title = Box("Title", box.transform(), Vector2(0.5f, 1), Vector2(0, -24), Vector2(400, 44));
    Write(title, "Ad break", 32, kAccent);
    GameObject& timerObject =
        Box("Timer", box.transform(), Vector2(0.5f, 0), Vector2(0, 30), Vector2(400, 60));
    // A starting text only; the panel's length comes from panelSeconds in the service
    // configuration, not from these three seconds.
    Text& timerText = Write(timerObject, "00:03", 44);
    auto& panel = root.AddComponent<Korvane::CoffeeBreak>();
    panel._delay = timings.panelSeconds;
    panel._timerText = Ref<Text>(&timerText);
    panel._backImage = Ref<Image>(&backdrop);

    // The pacer needs an object of its own: on the break panel, which is inactive between breaks,
    // it could not run to count towards the next one.
    GameObject& pacerObject = GameObject::Create("AdBreakPacer");
    pacerObject.SetActive(false);
    auto& pacer = pacerObject.AddComponent<Korvane::EnableAdsByTimer>();
    pacer._adBreakObject = Ref<GameObject>(&root);
    pacer._delay = timings.everySeconds;
    pacer._delay2 = timings.everySecondsAfterFive;
    pacerObject.SetActive(true);
}

void BuildRewardOffers() {
    std::vector<Korvane::AbstractItemData*> locked = LockedItems();
    // Returning here also protects the access to locked[0] below, and leaves no empty canvas
    // behind.
    if (locked.empty()) {
        Log::Info("Reward offers: every item is available, none is offered");
        return;
    }
    GameObject& root = OverlayCanvas("RewardOffers", 20);
    BuildRewardedOffer(root.transform(), *locked[0]);
    // With a single locked item only the rewarded offer is built, so the two offers do not compete
    // for the same record.
    if (locked.size() > 1) BuildDelayedOffer(root.transform(), *locked[1]);
}

} // namespace content
