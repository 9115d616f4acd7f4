#pragma once

#include "engine/anim/AnimationPlayer.h"
#include "weapons/ultimates/UltimateControllerAbstract.h"

namespace Korvane {

class TitanAnimationController;
class TitanController;

// Plays the game's current ultimate while a titan is ridden, with the titan's movement
// locked while it plays. Up to _ultimatesLimit uses may run at once; the first to finish
// unlocks the movement.
class UltimateControllerTitan : public UltimateControllerAbstract {
public:
    Ref<TitanController> _titanController;
    Ref<TitanAnimationController> _titanAnimationController;
    Ref<AnimationPlayer> _animationMixer;
    int _ultimatesLimit = 4;

    int running() const { return _ultimatesCounter; }

    // With no current ultimate nothing plays and nothing locks.
    void PlayUlt() override;

private:
    Task<> PlayOne();
    int _ultimatesCounter = 0;
};

} // namespace Korvane
