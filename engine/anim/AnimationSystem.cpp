/*
 * Steps the registered players once per animation step and keeps their list steady while doing so.
 * Players are held as raw pointers, so one must be unregistered before its memory goes away.
 * Register and Unregister may run inside an evaluation, and _iterating tells Unregister which way
 * to remove.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void AnimationSystem::Register(AnimationPlayer& player) {
    if (std::find(_players.begin(), _players.end(), &player) == _players.end()) _players.push_back(&player);
}

void AnimationSystem::Unregister(AnimationPlayer& player) {
    auto found = std::find(_players.begin(), _players.end(), &player);
    if (found == _players.end()) return;
    // Erasing during the loop would shift later players down and skip one, so the slot is nulled
    // here and swept after the loop.
    if (_iterating) {
        *found = nullptr;
        _holes = true;
    } else {
        _players.erase(found);
    }
}

size_t AnimationSystem::playerCount() const {
    return static_cast<size_t>(std::count_if(_players.begin(), _players.end(), [](auto* p) { return p; }));
}

void AnimationSystem::OnAnimate() {
    _iterating = true;
    float deltaTime = Time::deltaTime();
    // Players enabled by an event during this step wait for the next frame.
    size_t count = _players.size();
    for (size_t i = 0; i < count; ++i) {
        AnimationPlayer* player = _players[i];
        if (!player || player->IsDestroyed() || !player->evaluateByFrame()) continue;
        Animator* animator = player->animator();
        if (!animator || !animator->isActiveAndEnabled()) continue;
        player->Evaluate(deltaTime * animator->speed());
    }
    _iterating = false;
    if (_holes) {
        std::erase(_players, nullptr);
        _holes = false;
    }
}

} // namespace engine
