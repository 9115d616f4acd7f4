/*
 * Keeps a quick bar of recently equipped weapons. The player's weapon controller reports each
 * weapon it creates, and Add finds or frees a slot for it, records the use in _changeOrder and
 * highlights that slot. A click goes the other way: the item asks the controller for its weapon.
 * One panel at a time is the instance, and only that one subscribes in Start.
 */
#include "interface/inventory/FastSelectorPanel.h"

#include "character/inventory/InventoryDB.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "interface/hud/HorizontalGrid.h"
#include "interface/inventory/ItemIcons.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"
#include "world/building/BTS_Controller.h"

#include <algorithm>

using namespace engine;

void FastSelectorItem::Awake() {
    if (WeaponData) Refresh();
}

void FastSelectorItem::SetupWeapon(Korvane::WeaponData& weapon) {
    // The slot keeps a pointer, not a copy, so the record must outlive it; Add also recognises a
    // weapon by this address.
    WeaponData = &weapon;
    Refresh();
}

void FastSelectorItem::Refresh() {
    if (!WeaponData) return;
    if (Image* icon = _icon.get()) {
        auto sprite = Korvane::UI::ItemIcons::Get(WeaponData->Ico);
        icon->SetSprite(sprite);
        // Tinted white; a weapon without an icon file shows its name only.
        icon->color = sprite ? Color::white : Color(1, 1, 1, 0);
        // A sprite of 200 by 100 is shown at 130 by 65. Without a sprite the old size stays,
        // unseen at zero alpha.
        if (sprite)
            icon->rectTransform().SetSizeDelta(Vector2(sprite->rect().width, sprite->rect().height) * 0.65f);
    }
    if (_nameField) _nameField->SetText(WeaponData->DisplayName);
    if (RectTransform* back = _back.get()) {
        const float side = back->rect().height;
        back->SetSizeDelta(Vector2(side, side));
    }
}

void FastSelectorItem::SetSelected(bool selected) {
    if (_selectionFrame) _selectionFrame->SetActive(selected);
}

void FastSelectorItem::OnPointerClick(PointerEventData&) {
    if (!WeaponData) return;
    Korvane::CharacterWeaponController::CreateAndChangeWeapon(*WeaponData);
    if (!WeaponData->CanBuild) Korvane::Building::BTS_Controller::ExitS();
    // Lights this frame only; clearing the other slots is the work of Select.
    SetSelected(true);
}

void FastSelectorPanel::Awake() {
    // A later panel destroys its own object and leaves before touching any item.
    if (!_instance.KeepFirst(*this)) {
        Object::Destroy(gameObject());
        return;
    }
    _changeOrder.clear();
    if (!_items.empty() && _items[0]) _items[0]->SetSelected(true);
}

void FastSelectorPanel::Start() {
    if (Instance() != this) return;
    // A weapon already held was created before the subscription below, so no event will report it
    // and it is added by hand.
    if (auto* slot = Korvane::CharacterWeaponController::OfPlayer()) {
        if (Korvane::AbstractWeapon* held = slot->Weapon.get())
            if (auto* record = dynamic_cast<Korvane::WeaponData*>(held->Data)) Add(*record);
    }
    Subscribe();
}

void FastSelectorPanel::Subscribe(GameObject*) {
    auto* slot = Korvane::CharacterWeaponController::OfPlayer();
    if (!slot) return;
    // The new subscription replaces the stored one, so calling this again does not leave each
    // weapon handled twice.
    _weaponCreated = Subscription(
        slot->OnWeaponCreated,
        slot->OnWeaponCreated.Add(this, [this](Korvane::WeaponData& weapon) { Add(weapon); }), slot);
}

void FastSelectorPanel::OnDestroy() {
    _weaponCreated.Reset();
}

// An index outside the slots, such as -1, just clears the selection.
void FastSelectorPanel::Select(int index) {
    for (const Ref<FastSelectorItem>& item : _items)
        if (item) item->SetSelected(false);
    if (index >= 0 && index < static_cast<int>(_items.size()) && _items[static_cast<size_t>(index)])
        _items[static_cast<size_t>(index)]->SetSelected(true);
}

void FastSelectorPanel::Add(Korvane::WeaponData& weapon) {
    // With three slots holding A, B and C the order is 0, 1, 2. Equipping A again makes it 1, 2,
    // 0; a new weapon D then takes slot 1, replacing B, and the order becomes 2, 0, 1.
    int taken = -1;
    for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
        FastSelectorItem* item = _items[static_cast<size_t>(i)].get();
        if (!item) continue;
        if (item->WeaponData == &weapon) {
            // The old entry is erased first so that a slot stands in the order once.
            std::erase(_changeOrder, i);
            _changeOrder.push_back(i);
            Select(i);
            return;
        }
        // The search ends at the first empty slot, which relies on slots being filled from the
        // front: a match further back would not be found.
        if (!item->WeaponData) {
            _changeOrder.push_back(i);
            taken = i;
            break;
        }
    }
    if (taken < 0) {
        // No slot has been taken through this method, for instance because there are no items, so
        // none can be given up.
        if (_changeOrder.empty()) return;
        taken = _changeOrder.front();
        _changeOrder.erase(_changeOrder.begin());
        _changeOrder.push_back(taken);
    }
    Select(taken);
    if (FastSelectorItem* item = _items[static_cast<size_t>(taken)].get()) item->SetupWeapon(weapon);
    if (_grid) _grid->PlaceItems();
}
