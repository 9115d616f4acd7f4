/*
 * Turns a titan's state events into animation, feedback and root motion. Waking hooks the clip
 * events and starts the walk blend, and enabling subscribes to the titan's states or waits until
 * they are installed. From then on those events call the play and stop methods here.
 * _isBLockingActionRunning keeps a run from replacing the landing clip until the reset event
 * arrives. Each state hook is recorded, so it can be removed on disabling, on destruction or when
 * another titan is set up.
 */
#include "actors/titans/TitanAnimationController.h"

#include "actors/titans/TitanController.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/feedback/FeedbackPlayer.h"

namespace Korvane {

void TitanAnimationController::Awake() {
    AnimationPlayer* mixer = AnimationMixer.get();
    if (mixer) {
        _animator = Ref<Animator>(mixer->animator());
        // Stores each connection with its event name, because OnDestroy has to look the event up
        // by that name to remove it.
        auto hook = [&](const char* name, void (TitanAnimationController::*call)()) {
            _clipEvents.emplace_back(name,
                                     mixer->Events(name).Add(this, [this, call](float) { (this->*call)(); }));
        };
        hook(kResetBlockingEvent, &TitanAnimationController::ResetBlockingAction);
        hook(kStepEvent, &TitanAnimationController::PlayStep);
    }
    // One walk state serves idle and run alike, so Update can set the blend without asking which
    // of them is active.
    if (_walkTransition.IsValid()) _walkState = _walkTransition.CreateState();
    PlayDisabled();
    SetRootMotion(false);
}

void TitanAnimationController::Start() {
    TitanController* titan = _titanController.get();
    // The jump state's exit delay becomes the length of the hover start clip: a 0.8 s clip sets
    // 0.8. Without a valid clip the state keeps its own value.
    if (titan && titan->SJump() && _hoverStartClipTransition.IsValid())
        titan->SJump()->_exitDelayTotal = _hoverStartClipTransition.length();
}

void TitanAnimationController::OnEnable() {
    TitanController* titan = _titanController.get();
    if (!titan) return;
    // A null idle state is taken to mean that the titan's states are not installed yet.
    if (titan->SIdle()) {
        SubscribeStates();
    } else if (_waitingOn.get() != titan) {
        // Remembers which titan is awaited, so enabling again before its states arrive does not
        // add a second callback.
        _waitingOn = _titanController;
        _installed = titan->OnStatesInstalled.Add(this, [this] {
            // The states may arrive while this component is disabled. Nothing is subscribed then,
            // and the next OnEnable finds the idle state and does it.
            _waitingOn = {};
            if (isActiveAndEnabled()) SubscribeStates();
        });
    }
}

void TitanAnimationController::OnDisable() {
    UnsubscribeStates();
}

void TitanAnimationController::OnDestroy() {
    UnsubscribeStates();
    // _waitingOn is empty once the callback has run, so this removes only a callback that is still
    // pending.
    if (TitanController* titan = _waitingOn.get()) titan->OnStatesInstalled.Remove(_installed);
    if (AnimationPlayer* mixer = AnimationMixer.get())
        for (auto& [name, connection] : _clipEvents)
            mixer->Events(name).Remove(connection);
    _clipEvents.clear();
}

void TitanAnimationController::Update() {
    // The walk blend follows how hard the stick is pushed.
    if (_walkState)
        if (TitanController* titan = _titanController.get()) _walkState->SetParameter(titan->MoveMagnitude);
}

void TitanAnimationController::SubscribeStates() {
    TitanController* titan = _titanController.get();
    // The flag stops a second pass from adding the hooks again, which would run every handler
    // twice per event.
    if (_isSubscribed || !titan || !titan->SIdle()) return;
    auto on = [&](Event<>& event, void (TitanAnimationController::*call)()) {
        _hooks.push_back({&event, event.Add(this, [this, call] { (this->*call)(); })});
    };
    on(titan->SIdle()->OnSetupAction, &TitanAnimationController::PlayIdle);
    on(titan->SIdle()->OnStopAction, &TitanAnimationController::StopIdle);
    on(titan->SRun()->OnSetupAction, &TitanAnimationController::PlayRun);
    on(titan->SRun()->OnUpdateAction, &TitanAnimationController::UpdateRun);
    on(titan->SRun()->OnStopAction, &TitanAnimationController::StopRun);
    on(titan->SHover()->OnSetupAction, &TitanAnimationController::PlayHover);
    on(titan->SHover()->OnStopAction, &TitanAnimationController::StopHover);
    on(titan->SJump()->OnSetupAction, &TitanAnimationController::PlayJump);
    on(titan->SJump()->OnStopAction, &TitanAnimationController::EndJump);
    on(titan->SFall().OnSetupAction, &TitanAnimationController::PlayFall);
    // EndFall sets the blocking flag, and the reset event that clears it comes from a clip.
    // Without a landing clip the flag could stay set and hold back every run, so the hook is left
    // out.
    if (_fallEndClipTransition.IsValid()) on(titan->SFall().OnStopAction, &TitanAnimationController::EndFall);
    on(titan->SDisabled()->OnStopAction, &TitanAnimationController::PlayDisabled);
    // Kept apart from _titanController so that removal checks the titan whose events actually hold
    // the hooks.
    _subscribedTo = _titanController;
    _isSubscribed = true;
}

void TitanAnimationController::UnsubscribeStates() {
    if (!_isSubscribed) return;
    // The hooks live in the titan's states: nothing to remove once it is gone.
    if (_subscribedTo)
        for (Hook& hook : _hooks)
            hook.event->Remove(hook.connection);
    _hooks.clear();
    _subscribedTo = {};
    _isSubscribed = false;
}

void TitanAnimationController::SetRootMotion(bool on) {
    if (Animator* animator = _animator.get()) animator->SetApplyRootMotion(on);
}

// Plays the shared walk blend with the transition's own fade. It serves three moments: waking,
// leaving the disabled state and entering idle.
void TitanAnimationController::PlayDisabled() {
    if (_walkState)
        if (AnimationPlayer* mixer = AnimationMixer.get()) mixer->Play(_walkState, _walkTransition);
}

void TitanAnimationController::PlayIdle() {
    PlayDisabled();
    if (FeedbackPlayer* idle = _idleFB.get()) idle->Play();
}

void TitanAnimationController::StopIdle() {
    if (FeedbackPlayer* idle = _idleFB.get()) idle->Stop();
}

void TitanAnimationController::PlayRun() {
    // A run that begins during the landing is dropped here. ResetBlockingAction calls this method
    // again once the landing is over.
    if (_isBLockingActionRunning || !_walkState) return;
    if (AnimationPlayer* mixer = AnimationMixer.get()) mixer->Play(_walkState, 0.3f, FadeMode::FixedSpeed, 0);
}

void TitanAnimationController::UpdateRun() {
    // After a stopped run the counter is 2, so the next run's first two updates count it down to 0
    // and the third turns root motion on.
    if (delayRootMotion <= 0) {
        SetRootMotion(true);
    } else {
        --delayRootMotion;
    }
}

void TitanAnimationController::StopRun() {
    delayRootMotion = 2;
    SetRootMotion(false);
}

void TitanAnimationController::PlayHover() {
    if (!_hoverLoopClipTransition.IsValid()) return;
    if (AnimationPlayer* mixer = AnimationMixer.get()) mixer->Play(_hoverLoopClipTransition);
}

void TitanAnimationController::PlayJump() {
    AnimationPlayer* mixer = AnimationMixer.get();
    if (mixer && _hoverStartClipTransition.IsValid()) {
        // Works on a copy, so the changed fade mode does not reach the configured transition.
        ClipTransition take = _hoverStartClipTransition;
        take.fadeMode = FadeMode::FixedDuration;
        mixer->Play(take);
    }
    if (FeedbackPlayer* hover = _hoverFB.get()) hover->Play();
}

void TitanAnimationController::EndJump() {
    // Layer 1 exists only when the mixer has at least two layers. It fades out over 0.2 s here,
    // whereas StopJumpAnimation stops it at once.
    if (AnimationPlayer* mixer = AnimationMixer.get(); mixer && mixer->layerCount() > 1)
        mixer->Layer(1).StartFade(0, 0.2f);
}

// Starts no clip: the fall only ends the hover feedback that PlayJump began, and the current
// animation carries on.
void TitanAnimationController::PlayFall() {
    if (FeedbackPlayer* hover = _hoverFB.get()) hover->Stop();
}

void TitanAnimationController::EndFall() {
    if (FeedbackPlayer* hover = _hoverFB.get()) hover->Stop();
    // Set before the landing plays, so a run state entered right afterwards cannot start the walk
    // blend over it.
    _isBLockingActionRunning = true;
    if (AnimationPlayer* mixer = AnimationMixer.get(); mixer && _fallEndClipTransition.IsValid()) {
        ClipTransition landing = _fallEndClipTransition;
        landing.fadeMode = FadeMode::FixedDuration;
        mixer->Play(landing);
    }
}

void TitanAnimationController::ResetBlockingAction() {
    Log::Info("ResetBlockingAction");
    // Must be cleared before PlayRun, which would otherwise return without playing.
    _isBLockingActionRunning = false;
    PlayRun();
}

void TitanAnimationController::StopJumpAnimation() {
    if (AnimationPlayer* mixer = AnimationMixer.get(); mixer && mixer->layerCount() > 1)
        mixer->Layer(1).Stop();
}

void TitanAnimationController::PlayAnimation(const ClipPtr& clip) {
    AnimationPlayer* mixer = AnimationMixer.get();
    if (!mixer || !clip) return;
    // Restores the base layer's full weight, so the clip shows even if the layer was faded down.
    // The zero fade below switches to it at once.
    mixer->Layer(0).SetWeight(1);
    mixer->Play(clip, 0, FadeMode::FixedSpeed, 0);
    Log::Info("Skin external animation played");
}

void TitanAnimationController::PlayStep() {
    TitanController* titan = _titanController.get();
    // The walk blend also plays in idle, so its step events count only while the titan is in the
    // run state.
    if (!titan || !titan->StateMachine.IsIn<TitanController::RunState>()) return;
    if (FeedbackPlayer* step = _stepFB.get()) step->Play();
}

void TitanAnimationController::SetupCharacter(TitanController& titan) {
    // The old titan's hooks must go before the reference changes. OnEnable is then called by hand
    // to subscribe to the new titan or wait for its states.
    UnsubscribeStates();
    _titanController = Ref<TitanController>(&titan);
    titan.SkinT = Ref<Transform>(&transform());
    OnEnable();
}

} // namespace Korvane
