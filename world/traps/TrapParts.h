#pragma once

#include "engine/core/Component.h"

// Decorative trap parts moved every frame: a chain that swings, a block that slides and a
// blade that spins. Tuning is level data.

class TrapChainPart : public engine::Component {
public:
    static constexpr float kSpeed = 2.5f;
    float edge = 45;
    float rotation = 0;
    bool isRight = false;

    void Update() override;
};

class TrapMovingPart : public engine::Component {
public:
    static constexpr float kSpeed = 2.5f;
    float xNegativeEdge = 0;
    float xPositiveEdge = 0;
    float xx = 0;
    bool isRight = false;

    void Update() override;
};

class TrapRotatingPart : public engine::Component {
public:
    bool isLocal = false;
    float _rotationSpeed = 1000;
    float localRotation = 0;

    void Update() override;
};
