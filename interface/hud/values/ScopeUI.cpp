/*
 * Listens to the static aim toggle while enabled and passes each change to SetOnScope, whose empty
 * body leaves the image found in Awake as it was.
 */
#include "interface/hud/values/ScopeUI.h"

#include "character/animation/WeaponAnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace Korvane {

void ScopeUI::Awake() {
    _image = Ref<Image>(gameObject().GetComponent<Image>());
}

void ScopeUI::OnEnable() {
    _aimToggled =
        Subscription(WeaponAnimationSystem::OnAimToggled.get(),
                     WeaponAnimationSystem::OnAimToggled->Add(this, [this](bool on) { SetOnScope(on); }));
}

void ScopeUI::OnDisable() {
    _aimToggled.Reset();
}

} // namespace Korvane
