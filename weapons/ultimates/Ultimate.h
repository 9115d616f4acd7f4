#pragma once

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class UltimateControllerAbstract;

// An ultimate ability. It fills the game's one ultimate slot when its source activates and
// empties it when the source deactivates; the concrete abilities act on OnUltimatePlay.
class Ultimate : public Behaviour {
public:
    ClipTransition _ultAnim;
    Ref<FeedbackPlayer> _ultPlayer;
    Ref<UltimateControllerAbstract> _ultimateController;
    bool UseState = true;
    Event<> OnUltimatePlay;
    // Expected to implement IActivatableDeactivatable.
    Ref<Component> ActivateDeactivateWith;
    bool _isSubscribed = false;

    void Awake() override;
    void OnDestroy() override;

    virtual void Setup();
    void Setup(GameObject&) { Setup(); }
    // Puts Setup and Disable on the source. A second call for the same source adds nothing;
    // a new source is listened to besides the earlier ones.
    void Subscribe();
    void Unsubscribe();
    void Disable();
    // With a body clip: the clip on layer 0 of `mixer` until it ends; without: the effect only.
    virtual Task<> PlayUltimate(Ref<AnimationPlayer> mixer);
    virtual Task<> PlayUltimate();

private:
    struct Subscription {
        Ref<Component> source;
        Connection setup;
        Connection disable;
    };
    std::vector<Subscription> _subscriptions;
};

} // namespace Korvane
