#pragma once

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/MixerState.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class FeedbackPlayer;
class Rigidbody;
} // namespace engine

namespace Korvane {

class TitanController;

// The titan's skin: hangs its clips, the walk blend and its feedbacks on the hooks of the
// titan's states. Landing plays a clip that blocks the walk blend until the clip's
// "ResetBlockingAction" event; the walk clip's "PlayStep" events play the footstep feedback.
class TitanAnimationController : public Behaviour {
public:
    static constexpr const char* kResetBlockingEvent = "ResetBlockingAction";
    static constexpr const char* kStepEvent = "PlayStep";

    Ref<TitanController> _titanController;
    Ref<engine::Rigidbody> _rb;
    Ref<FeedbackPlayer> _hoverFB, _idleFB, _stepFB;
    Ref<AnimationPlayer> AnimationMixer;
    // Idle to walk, by the titan's move input (0 to 1).
    LinearMixerTransition _walkTransition;
    ClipTransition _hoverStartClipTransition, _hoverLoopClipTransition, _fallEndClipTransition;
    ClipTransition HitClipTransition;
    int delayRootMotion = 2;

    bool isSubscribed() const { return _isSubscribed; }
    bool isBlockingActionRunning() const { return _isBLockingActionRunning; }

    void PlayDisabled();
    void PlayIdle();
    void StopIdle();
    void PlayRun();
    void UpdateRun();
    void StopRun();
    void PlayHover();
    void StopHover() {}
    void PlayJump();
    void EndJump();
    void PlayFall();
    void EndFall();
    void ResetBlockingAction();
    void StopJumpAnimation();
    void PlayAnimation(const ClipPtr& clip);
    void PlayStep();
    void SetupCharacter(TitanController& titan);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SubscribeStates();
    void UnsubscribeStates();
    void SetRootMotion(bool on);

    Ref<Animator> _animator;
    std::shared_ptr<LinearMixerState> _walkState;
    bool _isSubscribed = false;
    bool _isBLockingActionRunning = false;
    struct Hook {
        Event<>* event;
        Connection connection;
    };
    std::vector<Hook> _hooks;
    Connection _installed;
    Ref<TitanController> _waitingOn;
    Ref<TitanController> _subscribedTo;
    std::vector<std::pair<std::string, Connection>> _clipEvents;
};

} // namespace Korvane
