#pragma once

#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Object.h"

namespace engine {
class AnimationPlayer;
class FeedbackPlayer;
} // namespace engine

// The character on the review prompt: it idles, greets the player when asked and thanks
// them once they agreed. A greeting is only started from idle; a thanks waits for idle.
class RateCollector : public engine::Behaviour {
public:
    engine::Ref<engine::AnimationPlayer> _animationMixer;
    engine::ClipTransition _idleClip;
    engine::ClipTransition _helloClip;
    engine::ClipTransition _thanksClip;
    engine::Ref<engine::FeedbackPlayer> _onThanksPlayer;

    void Start() override;
    void SayHello();
    void SayThanks();
    bool isIdle() const { return _isIdle; }

private:
    void SetIdle();
    // Plays the clip with the prompt's fade; returns its length in seconds.
    float Play(const engine::ClipTransition& clip);
    engine::Routine Hello();
    engine::Routine Thanks();

    bool _isIdle = false;
};
