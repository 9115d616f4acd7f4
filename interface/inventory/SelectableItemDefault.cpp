/*
 * Binds a pooled button to one item record at a time and turns presses into selections. OnSpawn
 * wipes the last record's look, SetItemTemplate fills in the new one and subscribes to its events,
 * and OnDisable drops those subscriptions. Two separate states result: whether the button reacts
 * to a press at all, and whether its item is unlocked. The size read in Awake is the box that
 * later icons are fitted into, so Awake has to run before a record is set.
 */
#include "interface/inventory/SelectableItemDefault.h"

#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "character/player/CharacterController.h"
#include "character/player/CharacterInput.h"
#include "engine/core/GameObject.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/data/AnalyticsSender.h"
#include "foundation/objects/AudioPlayer.h"
#include "interface/inventory/ItemIcons.h"

#include <algorithm>

using namespace engine;

namespace Korvane::UI {

namespace {
// Null when there is no player or the player has no character controller; callers treat that as
// not idle.
CharacterThirdPerson::IdleState* PlayerIdle() {
    CharacterInput* player = CharacterInput::Player();
    CharacterController* character = player ? player->_characterController.get() : nullptr;
    return character ? &character->SIdle() : nullptr;
}

void PlayEffect(const Ref<AudioClip>& clip) {
    if (AudioClip* sound = clip.get())
        if (AudioPlayer* audio = AudioPlayer::instance()) audio->PlaySFX(*sound);
}
} // namespace

// Uses the smaller of the two ratios so that neither side leaves the box. A 200x100 sprite in an
// 80x80 box has ratios 0.4 and 0.8 and becomes 80x32; a 20x10 one is enlarged to 80x40.
Vector2 SelectableItemDefault::FitIcon(const Sprite& sprite, Vector2 box) {
    const Vector2 bounds = sprite.boundsSize();
    if (bounds.x <= 0 || bounds.y <= 0) return box;
    const float scale = std::min(box.x / bounds.x, box.y / bounds.y);
    return bounds * scale;
}

// Keeps the size set in the scene, because SetItemTemplate overwrites sizeDelta. Fitting into the
// current size instead would shrink icons from one record to the next: after an 80x32 icon, a
// square one would come out 32x32.
void SelectableItemDefault::Awake() {
    if (Image* icon = _imageIco.get()) _defaultIcoScale = icon->rectTransform().sizeDelta();
}

void SelectableItemDefault::OnSpawn() {
    // A reused button shows nothing of the record it showed before.
    if (Image* icon = _imageIco.get()) {
        icon->SetSprite(nullptr);
        icon->rectTransform().SetSizeDelta(_defaultIcoScale);
    }
    // Needed because SetItemTemplate leaves the text alone when the record has no display name.
    if (_nameField) _nameField->SetText("");
}

void SelectableItemDefault::SetItemTemplate(AbstractItemData& record) {
    // Comes first because a button can be given a new record without being disabled in between;
    // the old record's events would otherwise go on changing its look.
    Unsubscribe();
    _itemData = &record;
    _itemTemplate = record.ItemTemplate;
    if (Image* icon = _imageIco.get()) {
        auto sprite = ItemIcons::Get(record.Ico);
        // Without an icon file the tile shows the record's name alone, not a blank square.
        icon->SetEnabled(sprite != nullptr);
        if (sprite) {
            icon->SetSprite(sprite);
            icon->rectTransform().SetSizeDelta(FitIcon(*sprite, _defaultIcoScale));
        }
    }
    if (_nameField && !record.DisplayName.empty()) _nameField->SetText(record.DisplayName);

    // A skin is put on only while the player stands idle.
    if (dynamic_cast<SkinData*>(&record)) {
        CharacterThirdPerson::IdleState* idle = PlayerIdle();
        if (idle && idle->IsActive)
            SetInteractable();
        else
            SetNotInteractable();
        // With no idle state there is nothing to listen to, so a skin button set up without a
        // player stays not interactable until it is given a record again or told otherwise from
        // outside.
        if (idle) {
            _idleSetup = Subscription(idle->OnSetupAction,
                                      idle->OnSetupAction.Add(this, [this] { SetInteractable(); }),
                                      &idle->Initializer);
            _idleStop = Subscription(idle->OnStopAction,
                                     idle->OnStopAction.Add(this, [this] { SetNotInteractable(); }),
                                     &idle->Initializer);
        }
    } else {
        SetInteractable();
    }
    // The event reports changes only, so the present state is applied once by hand before
    // subscribing.
    SetUISelection(record.IsSelected());
    _selection =
        Subscription(record.OnChangeSelection,
                     record.OnChangeSelection.Add(this, [this](bool selected) { SetUISelection(selected); }));
}

// A button back in the pool must not react to its old record. Enabling it again does not
// resubscribe; only SetItemTemplate does.
void SelectableItemDefault::OnDisable() {
    Unsubscribe();
}

void SelectableItemDefault::Unsubscribe() {
    _selection.Reset();
    _idleSetup.Reset();
    _idleStop.Reset();
}

// A locked item gets the dark tint but still counts as interactable, so that a press on it reaches
// the error sound in Select.
void SelectableItemDefault::SetInteractable() {
    const bool open = _itemData && (_itemData->IsDefaultAvailable ||
                                    InventoryController::IsItemAvailableS(_itemData->ItemId));
    if (_imageIco) _imageIco->color = open ? Color::white : _closedColor;
    _isInteractable = true;
}

void SelectableItemDefault::SetNotInteractable() {
    if (_imageIco) _imageIco->color = _closedColor;
    _isInteractable = false;
}

// The opposite player is stopped first, so the two animations do not run against each other.
void SelectableItemDefault::SetUISelection(bool selected) {
    FeedbackPlayer* on = _selectionPlayer.get();
    FeedbackPlayer* off = _deselectionPlayer.get();
    if (selected) {
        if (off) off->Stop();
        if (on) on->Play();
    } else {
        if (on) on->Stop();
        if (off) off->Play();
    }
}

void SelectableItemDefault::OnPointerClick(PointerEventData&) {
    Select();
}

// Availability is asked for again at the press, not taken from the tint, which may date from an
// earlier moment. The highlight is not touched here; it follows through the OnChangeSelection
// subscription.
void SelectableItemDefault::Select() {
    if (!_isInteractable || !_itemData) return;
    if (_itemData->IsAvailable()) {
        _itemData->Select();
        PlayEffect(_selectionSound);
        Network::AnalyticsSender::SendEvent(Network::AnalyticsEventType::ItemSelected, "item",
                                            _itemData->ItemId);
    } else {
        PlayEffect(_selectionErrorSound);
        Network::AnalyticsSender::SendEvent(Network::AnalyticsEventType::ItemSelectFail, "item",
                                            _itemData->ItemId);
    }
}

} // namespace Korvane::UI
