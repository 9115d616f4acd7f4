/*
 * Forwards a source's activate and deactivate events to the hit button's additional button. Awake
 * makes the subscriptions, and the button is looked up on each event, so it need not exist when
 * this component wakes.
 */
#include "interface/controls/AttackOptionEnabler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/objects/Signals.h"
#include "interface/controls/HitButtonSettings.h"

#include <fmt/format.h>

namespace Korvane {

void AttackOptionEnabler::Awake() {
    auto* source = dynamic_cast<IActivatableDeactivatable*>(ActivatableDeactivatable.get());
    // The cast gives null both for an unset reference and for a component without the interface.
    if (!source) {
        Log::Warning(fmt::format("AttackOptionEnabler '{}' has no activatable source", gameObject().name()));
        return;
    }
    // Bound to this component: the subscriptions go with it.
    source->OnActivate().Add(this, [this] { EnableButton(); });
    source->OnDeactivate().Add(this, [this] { DisableButton(); });
}

void AttackOptionEnabler::EnableButton() {
    if (HitButtonSettings* button = HitButtonSettings::Instance())
        button->EnableAdditionalButton(_buttonSprite, _buttonText);
}

void AttackOptionEnabler::DisableButton() {
    if (HitButtonSettings* button = HitButtonSettings::Instance()) button->DisableAdditionalButton();
}

} // namespace Korvane
