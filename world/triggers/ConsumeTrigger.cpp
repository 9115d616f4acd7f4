/*
 * Counts delivered objects towards a target, with saving and score listeners built around it. A
 * delivery goes from the trigger's event to AddCount, which raises OnScore, calls Complete at the
 * target, refreshes the text and dissolves the object. Complete puts the count back to 0 and,
 * after the allowed number of uses, disables the component until ResetTrigger.
 * ConsumeTriggerCompleteSaver writes score and completion to Prefs and restores them in Start,
 * while OnConsumeTriggerScored forwards scores.
 */
#include "world/triggers/ConsumeTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "foundation/data/AnalyticsSender.h"
#include "foundation/render/ReplaceMaterials.h"
#include "foundation/time/TimersHelper.h"
#include "world/triggers/ITriggerObjectEvent.h"

#include <string>

namespace Korvane {

void ConsumeTrigger::Awake() {
    if (auto* trigger = dynamic_cast<ITriggerObjectEvent*>(Trigger.get())) {
        Event<GameObject*>& event = trigger->OnTriggered();
        _onTriggered = Subscription(
            event, event.Add(this, [this](GameObject* delivered) { AddCount(delivered); }), Trigger.get());
    }
    UpdateText();
}

void ConsumeTrigger::OnEnable() {
    // Runs the reset that ResetTrigger put off while the object was inactive; the flag is cleared
    // first so it runs once.
    if (!_tempResetOnEnable) return;
    _tempResetOnEnable = false;
    DoReset();
}

void ConsumeTrigger::UpdateText() {
    if (_textField) _textField->SetText(std::to_string(_counter) + "/" + std::to_string(_targetCount));
}

void ConsumeTrigger::SetCount(int count) {
    _counter = count;
    UpdateText();
}

void ConsumeTrigger::AddCount(GameObject* delivered) {
    // The subscription from Awake stays while the component is disabled, so a used-up trigger has
    // to turn deliveries away here.
    if (!enabled()) return;
    ++_counter;
    OnScore.Invoke(_counter);
    const std::string name = Network::AnalyticsSender::RemoveSpaces(gameObject().name());
    // With a target of 3, OnScore reports 1, 2 and 3, and Complete then adds a 0, so the text ends
    // at 0/3.
    if (_counter < _targetCount) {
        Network::AnalyticsSender::SendEvent("ConsumeScored_" + name + "_" + std::to_string(_counter));
    } else {
        Network::AnalyticsSender::SendEvent("ConsumeComplete_" + name);
        Complete();
    }
    UpdateText();
    if (delivered) StartRoutine(Dissolve(Ref<GameObject>(delivered)));
}

void ConsumeTrigger::Complete() {
    OnCompleted.Invoke();
    OnCompletedEvent.Invoke();
    _counter = 0;
    OnScore.Invoke(0);
    // With -1 the trigger can be completed without limit; with 2 the second completion disables
    // it.
    if (_totalUsingCount == -1) return;
    if (++_usingCount >= _totalUsingCount) {
        if (_onTotalCOmpletePlayer) _onTotalCOmpletePlayer->Play();
        SetEnabled(false);
    }
}

void ConsumeTrigger::ResetTrigger() {
    SetEnabled(true);
    if (!gameObject().activeInHierarchy()) {
        _tempResetOnEnable = true;
        return;
    }
    DoReset();
}

void ConsumeTrigger::DoReset() {
    OnReseted.Invoke();
    _usingCount = 0;
    OnResetedEvent.Invoke();
    if (_onTotalCOmpletePlayer) {
        _onTotalCOmpletePlayer->Stop();
        _onTotalCOmpletePlayer->Reset();
    }
    if (_onResetPlayer) _onResetPlayer->Play();
}

Routine ConsumeTrigger::Dissolve(Ref<GameObject> delivered) {
    Renderer* renderer = delivered->GetComponentInChildren<Renderer>();
    if (renderer) {
        if (auto* replace = delivered->GetComponent<ReplaceMaterialsAbstract>()) {
            replace->Replace();
            for (const MaterialPtr& material : renderer->materials()) {
                Tweens::To<float>([material] { return material->GetFloat("_Dissolve"); },
                                  [material](float v) { material->SetFloat("_Dissolve", v); }, 1.0f, 1.0f)
                    .SetTarget(*renderer);
            }
        }
    }
    co_await TimersHelper::Wait1;
    // Something else may have destroyed the object during the wait.
    if (delivered) Object::Destroy(delivered.get());
}

void ConsumeTriggerCompleteSaver::Start() {
    ConsumeTrigger* counter = _consumeTrigger.get();
    if (!counter) return;
    _onScore = Subscription(counter->OnScore,
                            counter->OnScore.Add(this, [this](int n) { Prefs::SetInt(_saveProgressId, n); }),
                            counter);
    _onCompleted = Subscription(
        counter->OnCompleted, counter->OnCompleted.Add(this, [this] { Prefs::SetInt(_saveId, 1); }), counter);
    _onReseted = Subscription(counter->OnReseted,
                              counter->OnReseted.Add(this, [this] { Prefs::SetInt(_saveId, 0); }), counter);
    // The key must be set before Complete() below, whose OnScore(0) reaches the handler that
    // writes to it.
    _saveProgressId = _saveId + "C";
    // A saved completion is replayed by calling Complete() directly, so its listeners run and the
    // use is counted, but no delivery analytics are sent.
    if (Prefs::GetInt(_saveId, 0) > 0) counter->Complete();
    // SetCount raises no OnScore, so restoring is not taken for a new score.
    counter->SetCount(Prefs::GetInt(_saveProgressId, 0));
}

void ConsumeTriggerCompleteSaver::OnDestroy() {
    _onScore.Reset();
    _onCompleted.Reset();
    _onReseted.Reset();
}

void OnConsumeTriggerScored::Awake() {
    if (Prefs::GetInt(_saveId, 0) == 1) {
        SetEnabled(false);
        return;
    }
    ConsumeTrigger* counter = _trigger.get();
    if (!counter) return;
    _onScore = Subscription(counter->OnScore,
                            counter->OnScore.Add(this,
                                                 [this](int) {
                                                     _onInvoke.Invoke();
                                                     // Without _triggerOnce the subscription stays and
                                                     // later scores are forwarded too.
                                                     if (!_triggerOnce) return;
                                                     _onScore.Reset();
                                                     // With an id saved, the next Awake finds 1 and
                                                     // disables the component before it subscribes.
                                                     if (!_saveId.empty()) Prefs::SetInt(_saveId, 1);
                                                 }),
                            counter);
}

} // namespace Korvane
