#pragma once

#include "actors/bots/BotBehaviour.h"
#include "engine/core/GameObject.h"

namespace Korvane::Bots {

// The brain's eight states. Each holds its owner; which steps they run is in
// BotBehaviourStates.cpp, the transitions between them in BotBehaviour.cpp.
class BotState : public State {
public:
    explicit BotState(BotBehaviour& owner) : Initializer(owner) {}
    BotBehaviour& Initializer;
};

class BotBehaviour::WalkState final : public BotState {
public:
    using BotState::BotState;
    void Enter() override;
    void Run() override;
    void RunFixed() override;
};

class BotBehaviour::FallState final : public BotState {
public:
    using BotState::BotState;
    void Enter() override;
    void RunFixed() override;

private:
    // The fall clip's state, kept from the first entry and replayed on later ones.
    AnimationState* _fallState = nullptr;
    StatePtr _fallStateKeep;
};

class BotBehaviour::LookState final : public BotState {
public:
    using BotState::BotState;
    void Enter() override;
    void Run() override;
};

// Combat takes the bot over from here; until it does the bot keeps its last destination.
// Fighting back: stands, faces its target and keeps charging shots at it; back to walking
// once the target is gone or dead.
class BotBehaviour::AgressionState final : public BotState {
public:
    // Degrees per second the bot turns toward its target.
    static constexpr float kTurnSpeed = 360;
    // Share of its ground speed the standing bot sheds each physics step.
    static constexpr float kBraking = 0.1f;
    using BotState::BotState;
    void Enter() override;
    void Run() override;
    void RunFixed() override;
};

class BotBehaviour::RunawayState final : public BotState {
public:
    using BotState::BotState;
    Ref<GameObject> RunawayFrom;
    void Enter() override;
    void Run() override;
    void RunFixed() override;
};

class BotBehaviour::DisabledState final : public BotState {
public:
    using BotState::BotState;
    void Enter() override;
    void Run() override;
    void Exit() override;
};

class BotBehaviour::ExternalAnimationState final : public BotState {
public:
    using BotState::BotState;
};

class BotBehaviour::DeathState final : public BotState {
public:
    using BotState::BotState;
};

} // namespace Korvane::Bots
