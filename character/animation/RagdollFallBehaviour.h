#pragma once

#include "engine/anim/MixerState.h"
#include "engine/anim/Transitions.h"
#include "engine/fsm/StateMachine.h"
#include "engine/ik/Puppet.h"
#include "engine/ik/PuppetBehaviour.h"
#include "engine/physics/LayerMask.h"
#include "foundation/Korvane.h"

#include <memory>

namespace Korvane {

class CharacterAnimation;

// The puppet's falling behaviour: while the body is down it blends a fall animation on the
// body animation (falling high up or upward, writhing near the ground), fades the pins out
// and the mapping in, and raises its end event once the body has come to rest.
class RagdollFallBehaviour : public PuppetBehaviour {
public:
    // The body-animation state of the fall: the fall mixer on the base layer, its parameter
    // following the behaviour's blend; when the mixer ends, back to running.
    class Fall : public State {
    public:
        Fall(CharacterAnimation& initializer, RagdollFallBehaviour& behaviour);
        CharacterAnimation& Initializer;
        Ref<RagdollFallBehaviour> fallBehaviour;
        std::shared_ptr<LinearMixerState> mixerState;

        void Enter() override;
        void Run() override;
        // The mixer's end: log it and return the body animation to running.
        void ExitFall();
    };

    Ref<CharacterAnimation> _characterAnimation;
    // Fall clips by one parameter: 0 writhing on the ground, 1 falling.
    LinearMixerTransition _fallMixer;
    LayerMask raycastLayers = LayerMask::Everything();
    float writheHeight = 4;
    float writheYVelocity = 1;
    float blendSpeed = 3;
    float blendMappingSpeed = 1;
    bool canEnd = false;
    float minTime = 1.5f;
    float maxEndVelocity = 0.5f;
    PuppetEvent onEnd;

    float fallBlend() const { return _fallBlend; }
    float timer = 0;
    bool endTriggered = false;
    Fall* SFall() const { return _fall; }

    void OnInitiate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnReactivate() override;
    void OnResurrect() override;
    void OnMuscleReconnected(Muscle& muscle) override;
    void OnPhysicsStep(float dt) override;
    void OnAfterFrame(float dt) override;

private:
    Task<> SmoothActivate(int generation);

    float _fallBlend = 0;
    Fall* _fall = nullptr;
    // Each activation starts a new fade; an older one stops at its next frame.
    int _activation = 0;
    bool _warnedNoLayers = false;
};

} // namespace Korvane
