#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "world/triggers/AbstractCharacterTrigger.h"

#include <vector>

namespace Korvane {

// Shows the countdown of a delayed interaction volume: a fill from 0 to 1 while the player
// waits in it, and objects switched while it counts. Leaving breaks it off at 0.
class InteractionDelayIndicator : public Behaviour {
public:
    Ref<TriggerInteractionDelayed> _delayedTrigger;
    std::vector<Ref<GameObject>> _enableOnInteraction;
    std::vector<Ref<GameObject>> _disableOnInteraction;
    Ref<Image> _fillImage;

    void ShowInteraction(float seconds);
    void BreakInteraction();

    // Listens while enabled, once per enable.
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Display(float seconds);
    void SetFill(float value);
    void ShowIdle();

    RoutineHandle _routine;
    float _timer = 0;
    Subscription _onStart;
    Subscription _onExit;
};

} // namespace Korvane
