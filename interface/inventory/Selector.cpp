/*
 * Makes a group of buttons behave like radio buttons. A click goes to the group, not straight to
 * the button; the group then calls Select on the chosen one and Deselect on the others. The base
 * versions handle sound and animation, and the derived ones then raise their events.
 */
#include "interface/inventory/Selector.h"

#include "engine/feedback/FeedbackPlayer.h"
#include "foundation/objects/AudioPlayer.h"

using namespace engine;

namespace Korvane {

// Calls go out in list order: choosing the first of three gives Select, Deselect, Deselect. No
// earlier state is checked, so OnDeselect also fires for buttons that were not selected, and
// choosing the selected one again repeats its OnSelect.
void Selector::SelectOne(ISelectableDeselectable& chosen) {
    for (const Ref<Component>& object : Objects) {
        auto* item = dynamic_cast<ISelectableDeselectable*>(object.get());
        // Skips empty references and components without the interface.
        if (!item) continue;
        if (item == &chosen)
            item->Select();
        else
            item->Deselect();
    }
}

void AbstractSelectorButton::OnPointerClick(PointerEventData&) {
    if (_selector) _selector->SelectOne(*this);
}

void AbstractSelectorButton::Select() {
    if (AudioClip* sound = _selectSound.get())
        if (AudioPlayer* audio = AudioPlayer::instance()) audio->PlaySFX(*sound);
    if (_deselectPlayer) _deselectPlayer->Stop();
    if (_selectPlayer) _selectPlayer->Play();
}

void AbstractSelectorButton::Deselect() {
    if (_selectPlayer) _selectPlayer->Stop();
    if (_deselectPlayer) _deselectPlayer->Play();
}

} // namespace Korvane

namespace Korvane::UI {

void SelectorButton::Select() {
    AbstractSelectorButton::Select();
    OnSelect.Invoke();
}

void SelectorButton::Deselect() {
    AbstractSelectorButton::Deselect();
    OnDeselect.Invoke();
}

// Listeners get Count, which lets one handler serve several tabs.
void SelectorButtonWithInt::Select() {
    AbstractSelectorButton::Select();
    OnSelect.Invoke(Count);
}

void SelectorButtonWithInt::Deselect() {
    AbstractSelectorButton::Deselect();
    OnDeselect.Invoke(Count);
}

} // namespace Korvane::UI
