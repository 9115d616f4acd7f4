#pragma once

#include "engine/core/World.h"

#include <vector>

namespace engine {

class AnimationPlayer;

// Evaluates every enabled animation player in the animation step of the frame, in the
// order the players were enabled.
class AnimationSystem final : public WorldSystem {
public:
    explicit AnimationSystem(World&) {}

    void Register(AnimationPlayer& player);
    void Unregister(AnimationPlayer& player);
    size_t playerCount() const;

    void OnAnimate() override;

private:
    std::vector<AnimationPlayer*> _players;
    bool _iterating = false;
    bool _holes = false;
};

} // namespace engine
