#pragma once

#include "engine/core/Component.h"

// On a window of the interface that is clicked with the pointer (the picker, the popup, the
// simulated ad): while its object is shown the mouse is free for it, and the game takes it
// back when the last such window closes. Headless it does nothing.
class PointerWhileShown : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};
