/*
 * Runs a melee combo on the ridden titan. Activation binds an input action; a press enters the
 * RootMotionAttack state, whose Enter starts the AttackSequence coroutine, and that plays the
 * clip, lets the titan go and times the combo window. Animation events travel through the
 * controller's own events to the state, which deals damage through the current attack's sources.
 * The titan owns the state and this component keeps a raw pointer to it, so the titan has to be
 * checked before that pointer is used.
 */
#include "actors/titans/TitanAttackController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "health/AttackDamageSourceAbstract.h"

#include <cmath>

namespace Korvane {

TitanAttackController::RootMotionAttack::RootMotionAttack(TitanController& titan,
                                                          TitanAttackController& controller)
    : Initializer(&titan), AttackController(&controller) {
    // The state lives in the titan: a handler of a titan that is gone does nothing.
    Ref<TitanController> owner(&titan);
    controller.OnProcessDamage.Add(&controller, [this, owner] {
        if (owner) DealHit();
    });
    controller.OnStartProcessDamage.Add(&controller, [this, owner] {
        if (owner) _damageInProgress = true;
    });
    controller.OnStopProcessDamage.Add(&controller, [this, owner] {
        if (owner) _damageInProgress = false;
    });
}

const TitanAttackController::AttackData* TitanAttackController::RootMotionAttack::Current() const {
    const TitanAttackController* controller = AttackController.get();
    if (!controller || _attackData < 0 || _attackData >= static_cast<int>(controller->_attacksData.size()))
        return nullptr;
    return &controller->_attacksData[static_cast<size_t>(_attackData)];
}

void TitanAttackController::RootMotionAttack::DealHit() const {
    const AttackData* attack = Current();
    if (!attack) return;
    for (size_t i = 0; i < attack->AttackDamageSources.size(); ++i) {
        AttackDamageSourceAbstract* source = attack->AttackDamageSources[i].get();
        if (!source) continue;
        // With overrides {5, -1} and three sources, the first deals 5, the second its own damage,
        // and the third, having no entry, its own too. An override of 0 is passed on as 0.
        const int damage = i < attack->OverrideDamages.size() ? attack->OverrideDamages[i] : -1;
        if (damage == -1) {
            source->ProcessDamage();
        } else {
            source->ProcessDamage(damage);
        }
    }
}

void TitanAttackController::RootMotionAttack::Enter() {
    if (TitanAttackController* controller = AttackController.get())
        controller->AttackSequence().Forget(controller);
}

// Continuous damage between the start and stop events. Each call hands the sources the frame's
// duration to scale by; OverrideDamages is not consulted here.
void TitanAttackController::RootMotionAttack::Run() {
    if (!_damageInProgress) return;
    const AttackData* attack = Current();
    if (!attack) return;
    for (const Ref<AttackDamageSourceAbstract>& source : attack->AttackDamageSources)
        if (source) source->ProcessDamageScaled(Time::deltaTime());
}

void TitanAttackController::Awake() {
    _gameControls = GameControlsRef::Current();
    TitanController* titan = _titanController.get();
    if (!titan) {
        Log::Warning("The titan attack " + gameObject().name() + " has no titan");
        return;
    }
    // The raw pointer is taken before ownership moves to the titan's list. It stays valid when the
    // titan moves the state on into its state machine, because only the unique_ptr changes hands.
    auto state = std::make_unique<RootMotionAttack>(*titan, *this);
    SRootMotionAttack = state.get();
    titan->ExternalStates.push_back(std::move(state));
    if (IActivatableDeactivatable* source = Source()) {
        _activated = source->OnActivate().Add(this, [this] { Activate(); });
        _deactivated = source->OnDeactivate().Add(this, [this] { Deactivate(); });
    }
    if (AnimationPlayer* mixer = _animationMixer.get()) {
        auto hook = [&](const char* name, void (TitanAttackController::*call)()) {
            _clipEvents.emplace_back(name,
                                     mixer->Events(name).Add(this, [this, call](float) { (this->*call)(); }));
        };
        hook(kProcessDamageEvent, &TitanAttackController::ProcessDamage);
        hook(kStartProcessDamageEvent, &TitanAttackController::StartProcessDamage);
        hook(kStopProcessDamageEvent, &TitanAttackController::StopProcessDamage);
    }
}

// A null or unrelated component fails the cast, and the titan then serves as the source. The
// result is null only when there is no titan either.
IActivatableDeactivatable* TitanAttackController::Source() const {
    if (auto* source = dynamic_cast<IActivatableDeactivatable*>(ActivateDeactivateWith.get())) return source;
    return _titanController.get();
}

void TitanAttackController::OnDestroy() {
    Deactivate();
    if (IActivatableDeactivatable* source = Source()) {
        source->OnActivate().Remove(_activated);
        source->OnDeactivate().Remove(_deactivated);
    }
    if (AnimationPlayer* mixer = _animationMixer.get())
        for (auto& [name, connection] : _clipEvents)
            mixer->Events(name).Remove(connection);
    _clipEvents.clear();
}

void TitanAttackController::Activate() {
    GameControls* controls = _gameControls.get();
    // A second activation must not add a second handler: it would overwrite the first connection,
    // which could then no longer be removed.
    if (_bound || !controls) return;
    InputAction& action = _isAlternativeFire ? controls->Player().AltHit() : controls->Player().Hit();
    _performed = action.performed.Add(this, [this](InputAction::CallbackContext&) { Attack(); });
    _bound = true;
}

void TitanAttackController::Deactivate() {
    if (!_bound) return;
    if (GameControls* controls = _gameControls.get()) {
        // The action is picked again from the flag, so _isAlternativeFire must not change while
        // bound, or the handler stays on the other action.
        InputAction& action = _isAlternativeFire ? controls->Player().AltHit() : controls->Player().Hit();
        action.performed.Remove(_performed);
    }
    _performed = {};
    _bound = false;
}

void TitanAttackController::Attack() {
    TitanController* titan = _titanController.get();
    if (!titan || !SRootMotionAttack) return;
    if (_attacksData.empty()) {
        // Nothing to play: no lock, no state.
        if (!_warnedEmpty) Log::Warning("The titan attack " + gameObject().name() + " has no attacks");
        _warnedEmpty = true;
        return;
    }
    if (!titan->StateMachine.HasState<RootMotionAttack>()) {
        Log::Warning("The titan attack " + gameObject().name() +
                     " woke after its titan: its state is missing");
        return;
    }
    if (titan->StateMachine.IsIn<RootMotionAttack>()) return;
    // Noted before Enter replaces it, for AttackSequence to return to after the delay. A type_info
    // lasts for the whole program, so the pointer cannot dangle.
    _oldState = &titan->StateMachine.currentTypeInfo();
    titan->StateMachine.Enter<RootMotionAttack>();
}

Task<> TitanAttackController::AttackSequence() {
    Ref<TitanController> titanRef = _titanController;
    RootMotionAttack* state = SRootMotionAttack;
    if (!titanRef || !state || _attacksData.empty()) co_return;
    const int count = static_cast<int>(_attacksData.size());
    // With three attacks, quick presses play 0, 1, 2; the counter is then 3 and wraps to 0. A
    // press after the delay has run out also goes back to 0.
    if (state->_isDelayOver || state->_attackCounter >= count || state->_attackCounter < 0)
        state->_attackCounter = 0;
    // A single attack holds the lock through its clip and the delay after it. Jump is refused
    // meanwhile, but Attack does not ask for the lock, so the combo can go on.
    titanRef->LockMovement();
    state->_attackData = state->_attackCounter;
    const AttackData& attack = _attacksData[static_cast<size_t>(state->_attackCounter)];
    Ref<FeedbackPlayer> feedback = attack.AttackFB;
    if (FeedbackPlayer* player = feedback.get()) player->Play();
    if (AnimationPlayer* mixer = _animationMixer.get(); mixer && attack.AttackClip.IsValid()) {
        // From its start every time: the same attack twice in a row would otherwise find its
        // clip still held at the end and be over at once.
        ClipTransition clip = attack.AttackClip;
        if (std::isnan(clip.normalizedStartTime)) clip.normalizedStartTime = 0;
        AnimationState& playing = mixer->Play(clip, 0);
        co_await playing;
    }
    // The state lives in the titan: gone with it.
    if (!titanRef) co_return;
    state->_attackCounter++;
    // Leaving the attack state before the delay is what lets the next press through the IsIn check
    // in Attack.
    titanRef->SetDefaultState();
    state->_isDelayOver = false;
    if (FeedbackPlayer* player = feedback.get()) {
        player->Stop();
        player->Reset();
    }
    co_await Delay(_interAttackDelayMS);
    if (!titanRef) co_return;
    // A titan parked meanwhile stays in the state leaving put it in.
    if (titanRef->IsRidden() && _oldState) titanRef->StateMachine.Enter(*_oldState);
    titanRef->UnlockMovement();
    state->_isDelayOver = true;
}

} // namespace Korvane
