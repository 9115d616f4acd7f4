/*
 * Turns a raised scene action into ammunition: Awake subscribes to the action's event, and each
 * raise adds kRefill to the store and shows a notification.
 */
#include "world/turret/TurretAddAmmoTrigger.h"

#include "engine/core/Log.h"
#include "interface/popup/Notification.h"
#include "world/triggers/IAction.h"
#include "world/turret/TurretAmmo.h"

namespace Korvane {

void TurretAddAmmoTrigger::Awake() {
    // The field is a plain Object reference, so the interface is reached by a cast. The leading ::
    // is needed because the member IAction hides the type of that name here.
    auto* action = dynamic_cast<::IAction*>(IAction.get());
    if (!action) {
        Log::Warning("TurretAddAmmoTrigger: no action to listen to; the refill never comes");
        return;
    }
    // Bound to this component: a destroyed refill never adds bullets again.
    Event<>& event = action->OnInvoke();
    _onInvoke = Subscription(event, event.Add(this, [this] { FindAndSet(); }), IAction.get());
}

void TurretAddAmmoTrigger::FindAndSet() {
    if (_ammo) _ammo->AddBullets(kRefill);
    UI::Notification::ShowNotificationS(
        "+150 Bullets added", _imageT, [] {}, [] {}, false);
}

} // namespace Korvane
