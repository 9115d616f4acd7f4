#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"

#include <memory>
#include <string>

namespace engine {
class Sprite;
}

namespace Korvane {

// Shows the hit button's additional button while its source is active (a tool with a
// second attack), with this sprite and caption.
class AttackOptionEnabler : public Component {
public:
    // A component that is also IActivatableDeactivatable.
    Ref<Component> ActivatableDeactivatable;
    std::shared_ptr<Sprite> _buttonSprite;
    std::string _buttonText;

    void Awake() override;
    void EnableButton();
    void DisableButton();
};

} // namespace Korvane
