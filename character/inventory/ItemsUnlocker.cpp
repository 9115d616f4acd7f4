#include "character/inventory/ItemsUnlocker.h"

#include "character/inventory/InventoryDB.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

#include <algorithm>
#include <fmt/format.h>

namespace Korvane {

namespace {
constexpr const char* kKey = "uit";

// A listener that fails must not stop the unlock from being stored.
void Announce(const std::string& id) {
    try {
        ItemsUnlocker::OnItemUnlocked->Invoke(id);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("A listener failed while '{}' was unlocked: {}", id, e.what()));
    }
}
} // namespace

void ItemsUnlocker::Awake() {
    if (!_instance.KeepFirst(*this)) {
        Object::Destroy(gameObject());
        return;
    }
}

void ItemsUnlocker::Start() {
    auto& items = _unlockedItems.get();
    items.clear();
    if (Prefs::HasKey(kKey)) {
        _unlokedString = Prefs::GetString(kKey);
        size_t start = 0;
        while (start <= _unlokedString.size()) {
            size_t end = _unlokedString.find(';', start);
            if (end == std::string::npos) end = _unlokedString.size();
            if (end > start) items.push_back(_unlokedString.substr(start, end - start));
            start = end + 1;
        }
    }
    // A copy: a listener may unlock more while the replay runs.
    auto replay = items;
    for (const std::string& id : replay)
        Announce(id);
}

void ItemsUnlocker::UnlockItemById(std::string_view id) {
    std::string item(id);
    _unlockedItems->push_back(item);
    Announce(item);
    _unlokedString += item;
    _unlokedString += ';';
    Prefs::SetString(kKey, _unlokedString);
}

void ItemsUnlocker::UnlockItem(const AbstractItemData& item) {
    UnlockItemById(item.ItemId);
}

void ItemsUnlocker::UnlockItemS(const AbstractItemData& item) {
    if (auto* instance = Instance()) instance->UnlockItem(item);
}

void ItemsUnlocker::UnlockItemByIdS(std::string_view id) {
    if (auto* instance = Instance()) instance->UnlockItemById(id);
}

bool ItemsUnlocker::CheckItemUnlockedS(std::string_view id) {
    const auto& items = UnlockedItems();
    return std::find(items.begin(), items.end(), id) != items.end();
}

} // namespace Korvane
