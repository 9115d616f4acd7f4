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

void ItemsUnlocker::Load() {
    if (_loaded) return;
    _loaded = true;
    auto& items = _unlockedItems.get();
    items.clear();
    _unlokedString = Prefs::HasKey(kKey) ? Prefs::GetString(kKey) : std::string();
    size_t start = 0;
    while (start <= _unlokedString.size()) {
        size_t end = _unlokedString.find(';', start);
        if (end == std::string::npos) end = _unlokedString.size();
        if (end > start) items.push_back(_unlokedString.substr(start, end - start));
        start = end + 1;
    }
    _stored = items.size();
}

void ItemsUnlocker::Start() {
    Load();
    // A copy: a listener may unlock more while the replay runs. Unlocks made before the start
    // were announced when they happened.
    std::vector<std::string> replay(_unlockedItems->begin(), _unlockedItems->begin() + _stored);
    for (const std::string& id : replay)
        Announce(id);
}

void ItemsUnlocker::UnlockItemById(std::string_view id) {
    // The stored list separates identifiers with ';': one holding it would come back as several.
    if (id.empty() || id.find(';') != std::string_view::npos) {
        Log::Error(fmt::format("Refused to unlock the item '{}': an identifier must not be empty or hold ';'",
                               Log::Printable(id)));
        return;
    }
    // Whenever the first unlock comes, it adds to what is stored, never replaces it.
    Load();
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
