#pragma once

#include "character/locomotion/ICharacterControllerChild.h"
#include "engine/anim/AnimatedFloat.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/Component.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Plays a walk or a run step feedback on each footfall of the skin's animation: one step per
// rise of the clips' "FootFall" curve above the threshold, re-armed once the curve has
// fallen below it.
class FootfallStepFeedback : public Component, public ICharacterControllerChild {
public:
    // The curve level that counts as a footfall.
    static constexpr float Threshold = 0.01f;

    Ref<AnimationPlayer> _animationMixer;
    Ref<FeedbackPlayer> _walkPlayer;
    Ref<FeedbackPlayer> _runPlayer;
    // Body speed above which the run step plays.
    float _runMinimalSpeed = 0.5f;
    // The character's body (set by SetupCharacterControllerChild).
    Ref<Rigidbody> _mainRigidbody;

    bool canPlay() const { return _CanPlayAudio; }
    bool isPlaying() const { return _IsPlayingAudio; }

    // Takes the character's body.
    void SetupCharacterControllerChild(CharacterController& controller) override;
    // One frame of the edge detector with the curve's value.
    void Step(float footFall);

    void Awake() override;
    void Update() override;

private:
    AnimatedFloat _FootFall;
    bool _CanPlayAudio = false;
    bool _IsPlayingAudio = false;
};

} // namespace Korvane
