#pragma once

#include "actors/titans/TitanController.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"
#include "foundation/input/InputProvider.h"

#include <typeinfo>
#include <vector>

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class AttackDamageSourceAbstract;

// The ridden titan's melee combo. A press of Hit (AltHit with _isAlternativeFire) plays the
// next attack of the list through the titan's RootMotionAttack state, with movement locked;
// the damage comes when the clip's animation events call ProcessDamage, StartProcessDamage
// and StopProcessDamage. A press within _interAttackDelayMS of a clip's end continues the
// combo; later, it starts again at the first attack. The state is added to the titan when
// this component wakes, so it must wake before the titan.
class TitanAttackController : public Behaviour {
public:
    struct AttackData {
        ClipTransition AttackClip;
        std::vector<Ref<AttackDamageSourceAbstract>> AttackDamageSources;
        // One per damage source: the damage it deals, or -1 for its own. A missing entry
        // counts as -1.
        std::vector<int> OverrideDamages;
        Ref<FeedbackPlayer> AttackFB;
    };

    // The animation event names that the attack clips carry.
    static constexpr const char* kProcessDamageEvent = "ProcessDamage";
    static constexpr const char* kStartProcessDamageEvent = "StartProcessDamage";
    static constexpr const char* kStopProcessDamageEvent = "StopProcessDamage";

    class RootMotionAttack : public State {
    public:
        RootMotionAttack(TitanController& titan, TitanAttackController& controller);
        int _attackCounter = 0;
        bool _isDelayOver = false;
        bool _damageInProgress = false;
        // The attack being played (index into the list; -1 before the first).
        int _attackData = -1;
        TitanController* Initializer;
        Ref<TitanAttackController> AttackController;

        void Enter() override;
        void Run() override;

    private:
        const AttackData* Current() const;
        void DealHit() const;
    };

    // Expected to implement IActivatableDeactivatable: the titan.
    Ref<Component> ActivateDeactivateWith;
    Ref<TitanController> _titanController;
    Ref<AnimationPlayer> _animationMixer;
    bool _isAlternativeFire = false;
    std::vector<AttackData> _attacksData;
    int _interAttackDelayMS = 1000;
    Event<> OnProcessDamage, OnStartProcessDamage, OnStopProcessDamage;
    RootMotionAttack* SRootMotionAttack = nullptr;

    // Bound to the input.
    void Attack();
    // Called by the attack clips' animation events.
    void ProcessDamage() { OnProcessDamage.Invoke(); }
    void StartProcessDamage() { OnStartProcessDamage.Invoke(); }
    void StopProcessDamage() { OnStopProcessDamage.Invoke(); }

    void Activate();
    void Deactivate();

    void Awake() override;
    void OnDestroy() override;

private:
    Task<> AttackSequence();
    IActivatableDeactivatable* Source() const;

    GameControlsRef _gameControls;
    const std::type_info* _oldState = nullptr;
    Connection _activated, _deactivated, _performed;
    std::vector<std::pair<std::string, Connection>> _clipEvents;
    bool _bound = false;
    bool _warnedEmpty = false;
};

} // namespace Korvane
