#pragma once

#include "engine/core/Component.h"

// Turns the desktop's screen saver off while the game runs.
class DisableSleep : public engine::Component {
public:
    void Start() override;
};
