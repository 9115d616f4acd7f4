/*
 * Binds one image to two static events: the hovering flag switches the image's object on and off,
 * and the jump energy sets its fill.
 */
#include "interface/hud/values/JumpEnergyIndicator.h"

#include "character/locomotion/CharacterThirdPerson.h"
#include "character/equipment/JetLegs.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace Korvane {

void JumpEnergyIndicator::Start() {
    // Both subscriptions last until OnDestroy, so the fill keeps following the energy while the
    // image is hidden.
    _hovering = Subscription(JetLegs::SetHoveringActive.get(),
                             JetLegs::SetHoveringActive->Add(this, [this](bool on) { SetImageActive(on); }));
    _energy =
        Subscription(CharacterThirdPerson::JumpEnergyUpdate.get(),
                     CharacterThirdPerson::JumpEnergyUpdate->Add(this, [this](float f) { SetImageFill(f); }));
    // Hidden until a hovering event says otherwise.
    SetImageActive(false);
}

void JumpEnergyIndicator::OnDestroy() {
    _hovering.Reset();
    _energy.Reset();
}

void JumpEnergyIndicator::SetImageActive(bool shown) {
    if (_image) _image->gameObject().SetActive(shown);
}

void JumpEnergyIndicator::SetImageFill(float fill) {
    if (_image) _image->SetFillAmount(fill);
}

} // namespace Korvane
