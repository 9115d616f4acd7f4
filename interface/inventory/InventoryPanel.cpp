/*
 * Shows one inventory group at a time as a row of pooled item buttons. ShowGroup hides the active
 * group, finds the first group that contains the given collection and lets it spawn a button per
 * item. A group with several collections also switches on tabs, and ShowSubgroup swaps the buttons
 * for another collection's. Groups reach the template's parent and the tabs through _owner, so it
 * must be set before they are shown.
 */
#include "interface/inventory/InventoryPanel.h"

#include "character/inventory/InventoryDB.h"
#include "engine/core/GameObject.h"
#include "engine/pool/Pool.h"
#include "interface/inventory/SelectableItemDefault.h"
#include "interface/inventory/Selector.h"

using namespace engine;

namespace Korvane::UI {

void InventoryPanel::AbstractInventoryGroup::Spawn(InventoryDB& db) {
    // One entry per item, so a button's index is its item's index; an entry stays empty if no
    // button could be made.
    _buttons.assign(db.Items.size(), Ref<SelectableItemDefault>());
    if (!_itemSelectionTemplate || !_owner) return;
    for (size_t i = 0; i < db.Items.size(); ++i) {
        GameObject& object = Pool::Spawn(*_itemSelectionTemplate, _owner->_itemsPanel.get());
        // A reused button keeps its old place among the panel's children; layouts go by that
        // order, so it is put after the ones before it.
        object.transform().SetAsLastSibling();
        auto* button = object.GetComponent<SelectableItemDefault>();
        if (!button) continue;
        button->SetItemTemplate(*db.Items[i]);
        _buttons[i] = Ref<SelectableItemDefault>(button);
    }
}

void InventoryPanel::AbstractInventoryGroup::Despawn() {
    for (Ref<SelectableItemDefault>& button : _buttons)
        if (button) Pool::Despawn(button->gameObject());
    // Forgotten once returned, so a second Despawn cannot return buttons the pool may have handed
    // out again.
    _buttons.clear();
}

void InventoryPanel::InventoryGroup::ShowGroup() {
    if (InventoryDB* db = Collection.get()) Spawn(*db);
}

void InventoryPanel::InventoryMultyGroup::ShowGroup() {
    for (size_t i = 0; i < Collections.size(); ++i) {
        // Tabs and collections pair up by index and the shorter list ends the loop: five
        // collections with three tabs light tabs 0 to 2.
        if (!_owner || i >= _owner->_subGroupsButtons.size()) break;
        if (SelectorButtonWithInt* tab = _owner->_subGroupsButtons[i].get()) {
            tab->gameObject().SetActive(true);
            tab->Count = static_cast<int>(i);
        }
    }
    // The last chosen collection opens again, since hiding the group does not reset it. An index
    // out of range shows the tabs without items.
    if (_selectedCollection >= 0 && _selectedCollection < static_cast<int>(Collections.size()))
        if (InventoryDB* db = Collections[static_cast<size_t>(_selectedCollection)].get()) Spawn(*db);
}

void InventoryPanel::InventoryMultyGroup::ShowSubgroup(int index) {
    // The old buttons go back first, because Spawn overwrites _buttons and would lose track of
    // them.
    Despawn();
    _selectedCollection = index;
    if (index >= 0 && index < static_cast<int>(Collections.size()))
        if (InventoryDB* db = Collections[static_cast<size_t>(index)].get()) Spawn(*db);
}

void InventoryPanel::InventoryMultyGroup::HideGroup() {
    for (size_t i = 0; i < Collections.size(); ++i) {
        // Stops at the same bound as ShowGroup, so tabs beyond this group's collections are left
        // alone.
        if (!_owner || i >= _owner->_subGroupsButtons.size()) break;
        if (SelectorButtonWithInt* tab = _owner->_subGroupsButtons[i].get())
            tab->gameObject().SetActive(false);
    }
    Despawn();
}

bool InventoryPanel::InventoryMultyGroup::IsContainsCollection(const InventoryDB& db) const {
    for (const Ref<InventoryDB>& collection : Collections)
        if (collection.get() == &db) return true;
    return false;
}

void InventoryPanel::Awake() {
    for (auto& group : InventoryGroups)
        group->_owner = this;
}

void InventoryPanel::HideActiveGroup() {
    if (_activeGroup) _activeGroup->HideGroup();
    _activeGroup = nullptr;
}

void InventoryPanel::ShowGroup(const InventoryDB& db) {
    // Hidden before the search, so a collection that no group contains leaves the panel with no
    // active group, and showing the current one again rebuilds its buttons.
    HideActiveGroup();
    for (auto& group : InventoryGroups) {
        if (!group->IsContainsCollection(db)) continue;
        // Set again for a group added after Awake or shown before it.
        group->_owner = this;
        _activeGroup = group.get();
        group->ShowGroup();
        return;
    }
}

void InventoryPanel::ShowSubgroup(int index) {
    if (_activeGroup) _activeGroup->ShowSubgroup(index);
}

// Empty entries are skipped, so a position in this list can differ from the item's index.
std::vector<SelectableItemDefault*> InventoryPanel::buttons() const {
    std::vector<SelectableItemDefault*> shown;
    if (_activeGroup)
        for (const auto& button : _activeGroup->_buttons)
            if (button) shown.push_back(button.get());
    return shown;
}

} // namespace Korvane::UI
