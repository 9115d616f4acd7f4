#pragma once

#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"

#include <vector>

namespace engine {
class AnimationPlayer;
class NavAgent;
} // namespace engine

// A stand-alone wanderer: walks its agent from one given target to another, a fifth of
// them in a hurry.
class WalkingBehaviour : public engine::Behaviour {
public:
    bool IsActive = true;
    engine::Ref<engine::AnimationPlayer> AnimationMixer;
    engine::LinearMixerTransition _walkTransition;
    float _maxSpeed = 3;
    float _walkSpeed = 1.5f;
    engine::Ref<engine::Transform> _t;
    engine::Ref<engine::NavAgent> ai;
    std::vector<engine::Ref<engine::Transform>> _possibleTargets;

    void Awake() override;
    void Update() override;

private:
    void ChooseTarget();
};
