#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

// The touch controls' build-mode button: a tap enters build mode with its camera.
class BTSButton : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& data) override;
};
