#pragma once

#include "engine/async/Behaviour.h"

// Loads "GameScene" 0.1 s after it starts.
class PC_Boot : public engine::Behaviour {
public:
    void Start() override;

private:
    engine::Routine Boot();
};
