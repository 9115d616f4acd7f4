#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace engine {
class Template;
}

namespace Korvane {

namespace UI {
class TurretAmmo;
}

// The level's refill: each time its action is raised the turrets get 150 bullets more.
class TurretAddAmmoTrigger : public Behaviour {
public:
    static constexpr int kRefill = 150;

    Ref<Object> IAction; // an IAction
    Ref<UI::TurretAmmo> _ammo;
    const Template* _imageT = nullptr;

    void Awake() override;
    void FindAndSet();

private:
    Subscription _onInvoke;
};

} // namespace Korvane
