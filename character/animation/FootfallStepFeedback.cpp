/*
 * Turns a sampled animation curve into single walk or run plays: each frame Update hands the
 * curve's value to Step, whose two flags allow one play per rise, and the body's speed at that
 * instant picks the player.
 */
#include "character/animation/FootfallStepFeedback.h"

#include "character/player/CharacterController.h"

namespace Korvane {

void FootfallStepFeedback::Awake() {
    if (_animationMixer) _FootFall = AnimatedFloat(*_animationMixer, "FootFall");
}

void FootfallStepFeedback::SetupCharacterControllerChild(CharacterController& controller) {
    _mainRigidbody = Ref<Rigidbody>(controller.rigidbody());
}

void FootfallStepFeedback::Update() {
    // Binding is retried each frame until it holds, so a mixer assigned after Awake is still
    // picked up.
    if (!_FootFall.IsBound() && _animationMixer) _FootFall = AnimatedFloat(*_animationMixer, "FootFall");
    Step(_FootFall.Value());
}

void FootfallStepFeedback::Step(float footFall) {
    if (_IsPlayingAudio) {
        // The frame after a step plays only clears the mark, whatever the curve does.
        _IsPlayingAudio = false;
        return;
    }
    if (footFall > Threshold) {
        if (!_CanPlayAudio) return;
        _CanPlayAudio = false;
        _IsPlayingAudio = true;
        const bool running = _mainRigidbody && _mainRigidbody->velocity().Magnitude() > _runMinimalSpeed;
        if (FeedbackPlayer* player = running ? _runPlayer.get() : _walkPlayer.get()) player->Play();
        return;
    }
    // Exactly 0.01 neither plays nor re-arms. The flag starts false, so the first play needs an
    // earlier frame below the threshold: values 0, 0.5, 0.5, 0 arm, play, clear the mark and arm
    // again.
    if (footFall < Threshold && !_CanPlayAudio) _CanPlayAudio = true;
}

} // namespace Korvane
