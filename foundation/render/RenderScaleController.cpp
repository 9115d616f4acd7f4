#include "foundation/render/RenderScaleController.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Slider.h"

// The render scale is a plain setting of the world's renderer here, always readable and
// writable, so the lookup failures of a settings asset cannot happen.
void RenderScaleController::Start() {
    engine::Slider* slider = renderScaleSlider.get();
    if (!slider) return;
    _listener = slider->onValueChanged.AddListener(this, [](float value) {
        engine::World::Current().System<engine::RenderSystem>().SetRenderScale(value);
    });
}

void RenderScaleController::OnDestroy() {
    if (engine::Slider* slider = renderScaleSlider.get()) slider->onValueChanged.RemoveListener(_listener);
}
