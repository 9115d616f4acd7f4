/*
 * Sends a NavAgent to a randomly picked target on waking, and again whenever the agent reports
 * that it has arrived. With no agent, no targets or a dead target reference, the destination stays
 * as it was.
 */
#include "actors/bots/WalkingBehaviour.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"

using namespace engine;

void WalkingBehaviour::Awake() {
    _t = Ref<Transform>(&transform());
    ai = Ref<NavAgent>(GetComponent<NavAgent>());
    if (AnimationPlayer* player = AnimationMixer.get(); player && _walkTransition.IsValid())
        player->Play(_walkTransition.CreateState(), 0.3f, FadeMode::FixedSpeed, 0);
    // Rolled once per wake, so the pace holds for every later target: 0.1 gives _maxSpeed, 0.2
    // already gives _walkSpeed.
    if (NavAgent* agent = ai.get()) agent->speed = Random::Value() < 0.2f ? _maxSpeed : _walkSpeed;
    ChooseTarget();
}

void WalkingBehaviour::Update() {
    if (NavAgent* agent = ai.get(); agent && agent->reachedEnd()) ChooseTarget();
}

void WalkingBehaviour::ChooseTarget() {
    NavAgent* agent = ai.get();
    if (!agent || _possibleTargets.empty()) return;
    if (Transform* target =
            _possibleTargets[static_cast<size_t>(Random::Range(0, static_cast<int>(_possibleTargets.size())))]
                .get())
        agent->SetDestination(target->position());
}
