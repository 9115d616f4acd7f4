#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A control that raises onClick when a press is released over it while it is
// interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    SceneEvent<> onClick;

    void OnPointerClick(PointerEventData& data) override;
    // Clicks it as a pointer would (when interactable).
    void Press();
};

} // namespace engine
