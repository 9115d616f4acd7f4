/*
 * Shows or hides its own object as the shared ultimate slot is filled or cleared. Awake also
 * applies the current state once, because the slot may have been filled before the button woke.
 */
#include "weapons/ultimates/UltimateButton.h"

#include "engine/core/GameObject.h"
#include "weapons/ultimates/UltimateControllerAbstract.h"

namespace Korvane {

void UltimateButton::Awake() {
    // Owner-bound: the handlers go with the button.
    _set = UltimateControllerAbstract::OnUltimateSet->Add(this, [this] { Show(); });
    _remove = UltimateControllerAbstract::OnUltimateRemove->Add(this, [this] { Hide(); });
    if (UltimateControllerAbstract::Ultimate->get())
        Show();
    else
        Hide();
}

// Keeps the button hidden if something else activates its object while the slot is empty.
void UltimateButton::OnEnable() {
    if (!UltimateControllerAbstract::Ultimate->get()) Hide();
}

void UltimateButton::Show() {
    gameObject().SetActive(true);
}
void UltimateButton::Hide() {
    gameObject().SetActive(false);
}

} // namespace Korvane
