#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class Slider;
}

// Drives the frame's render scale from a settings slider.
class RenderScaleController final : public engine::Component {
public:
    engine::Ref<engine::Slider> renderScaleSlider;

    void Start() override;
    void OnDestroy() override;

private:
    engine::Connection _listener;
};
