#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ui/Text.h"
#include "foundation/Korvane.h"
#include "world/triggers/IAction.h"

#include <string>

namespace Korvane {

// A delivery task: counts the objects its id volume reports, up to a target, shows
// "count/target", and completes (OnCompleted, the IAction's OnInvoke) when the target is
// reached, starting again from 0. After _totalUsingCount completions (-1: never) it
// switches itself off until ResetTrigger. Each delivered object dissolves and goes.
class ConsumeTrigger : public Behaviour, public IAction {
public:
    Ref<Object> Trigger; // an ITriggerObjectEvent
    int _targetCount = 1;
    int _counter = 0;
    int _totalUsingCount = -1;
    int _usingCount = 0;
    Ref<FeedbackPlayer> _onTotalCOmpletePlayer;
    Ref<FeedbackPlayer> _onResetPlayer;
    Ref<Text> _textField;
    bool _tempResetOnEnable = false;

    Event<> OnCompleted;
    Event<int> OnScore;
    Event<> OnReseted;
    SceneEvent<> OnCompletedEvent;
    SceneEvent<> OnResetedEvent;

    Event<>& OnInvoke() override { return OnCompleted; }

    void AddCount(GameObject* delivered);
    void Complete();
    void ResetTrigger();
    void SetCount(int count);
    void UpdateText();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override { _onTriggered.Reset(); }

private:
    void DoReset();
    Routine Dissolve(Ref<GameObject> delivered);
    Subscription _onTriggered;
};

// Keeps a delivery counter's progress in the settings store: <saveId> is 1 once it
// completed (0 after a reset) and <saveId>C the count so far. A stored completion
// completes the counter again when the game starts.
class ConsumeTriggerCompleteSaver : public Behaviour {
public:
    Ref<ConsumeTrigger> _consumeTrigger;
    std::string _saveId;
    std::string _saveProgressId;

    void Start() override;
    void OnDestroy() override;

private:
    Subscription _onScore;
    Subscription _onCompleted;
    Subscription _onReseted;
};

// An IAction raised on every score of a counter; with _triggerOnce only on the first, which
// it remembers under _saveId (when set) so it stays silent in later runs.
class OnConsumeTriggerScored : public Behaviour, public IAction {
public:
    Ref<ConsumeTrigger> _trigger;
    bool _triggerOnce = false;
    std::string _saveId;

    Event<>& OnInvoke() override { return _onInvoke; }

    void Awake() override;
    void OnDestroy() override { _onScore.Reset(); }

private:
    Event<> _onInvoke;
    Subscription _onScore;
};

} // namespace Korvane
