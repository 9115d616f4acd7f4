#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {
class Image;
}

namespace Korvane {

// The jet legs' energy: shown while the legs hover, filled as the locomotion publishes it.
class JumpEnergyIndicator : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _image;

    void SetImageActive(bool shown);
    void SetImageFill(float fill);

    void Start() override;
    void OnDestroy() override;

private:
    engine::Subscription _hovering;
    engine::Subscription _energy;
};

} // namespace Korvane
