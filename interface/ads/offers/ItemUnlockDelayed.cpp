/*
 * Each enabling works out from UTC time and a stored minute count how much of the wait has passed,
 * so time spent outside the game counts too. The rest goes to a GUITimer, whose end sets the flag
 * that UnlockClick checks.
 */
#include "interface/ads/offers/ItemUnlockDelayed.h"

#include "character/inventory/InventoryDB.h"
#include "character/inventory/ItemsUnlocker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "interface/ads/offers/WeaponUnlocker.h"
#include "interface/hud/GUITimer.h"

using namespace engine;

namespace Korvane::UI {

void ItemUnlockDelayed::OnEnable() {
    AbstractItemData* record = WeaponUnlocker::RecordOf(_item);
    if (record && record->IsAvailable()) {
        Object::Destroy(gameObject());
        return;
    }
    const double now = static_cast<double>(Time::UtcNow().Ticks()) / TimeSpan::TicksPerMinute;
    const double start = static_cast<double>(Prefs::GetInt(kStartKey, 0)) + kStartOffsetMinutes;
    // Cut to whole minutes: 2879.5 becomes 2879, which still waits and gives the timer 60 s.
    const int64_t elapsed = static_cast<int64_t>(now - start);
    if (elapsed < kWaitMinutes) {
        if (GUITimer* timer = _timer.get()) {
            timer->SetTimer(TimeSpan::FromSeconds(static_cast<double>((kWaitMinutes - elapsed) * 60)));
            // Without this, enabling the offer again during the wait would add a second handler.
            timer->OnTimerEnd.Remove(_timerEnd);
            _timerEnd = timer->OnTimerEnd.Add(this, [this] { SetUnlockAvailable(); });
        }
    } else {
        _isUnlockAvailable = true;
    }
}

void ItemUnlockDelayed::UnlockClick() {
    if (!_isUnlockAvailable) return;
    AbstractItemData* record = WeaponUnlocker::RecordOf(_item);
    if (!record) return;
    ItemsUnlocker::UnlockItemS(*record);
    // Build mode is not left here, and a tool gun is put in the hands like any weapon.
    WeaponUnlocker::Equip(_item, *record);
}

} // namespace Korvane::UI
