/*
 * Keeps competing time-scale requests in one sorted list and applies the smallest; a component
 * adds its request on enable and takes it back on disable. A counter ties a delayed request to the
 * enable that started it.
 */
#include "foundation/time/TimescaleController.h"

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

using namespace engine;

void TimescaleController::AddOverrideS(float value) {
    auto& list = _overridesList.get();
    if (list.empty() || value < list.back()) {
        list.push_back(value);
        Time::SetTimeScale(value);
        return;
    }
    // An equal or smaller request is already in force: keep the order, leave the scale.
    auto at = std::find_if(list.begin(), list.end(), [value](float entry) { return entry < value; });
    // With 1, 0.5 and 0.2 listed, a new 0.5 goes in before 0.2, the first smaller entry.
    list.insert(at, value);
}

void TimescaleController::RemoveOverrideS(float value) {
    auto& list = _overridesList.get();
    if (list.empty()) {
        Time::SetTimeScale(1);
        return;
    }
    // Removing 0.2 from 1, 0.5, 0.2 brings the scale back to 0.5; removing 0.5 instead leaves it
    // at 0.2.
    if (Mathf::Approximately(value, list.back())) {
        list.pop_back();
        Time::SetTimeScale(list.empty() ? 1.0f : list.back());
        return;
    }
    auto found = std::find_if(list.begin(), list.end(),
                              [value](float entry) { return Mathf::Approximately(entry, value); });
    if (found != list.end()) list.erase(found);
}

Task<> ApplyTimescaleOnEnable::AddAfter(int delayMs, int enable) {
    Ref<ApplyTimescaleOnEnable> self(this);
    co_await Delay(delayMs);
    // Gone, disabled, or enabled again since: that enable's request is not this one.
    if (!self || self->_enable != enable || self->_isApplied) co_return;
    TimescaleController::AddOverrideS(self->_value);
    self->_isApplied = true;
}

void ApplyTimescaleOnEnable::OnEnable() {
    const int enable = ++_enable;
    if (_delayMS == 0) {
        TimescaleController::AddOverrideS(_value);
        _isApplied = true;
        return;
    }
    AddAfter(_delayMS, enable).Forget();
}

void ApplyTimescaleOnEnable::OnDisable() {
    // Advances even when nothing was applied, which cancels a delay still running.
    ++_enable;
    if (!_isApplied) return;
    _isApplied = false;
    TimescaleController::RemoveOverrideS(_value);
}
