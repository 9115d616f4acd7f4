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
    list.insert(at, value);
}

void TimescaleController::RemoveOverrideS(float value) {
    auto& list = _overridesList.get();
    if (list.empty()) {
        Time::SetTimeScale(1);
        return;
    }
    if (Mathf::Approximately(value, list.back())) {
        list.pop_back();
        Time::SetTimeScale(list.empty() ? 1.0f : list.back());
        return;
    }
    auto found = std::find_if(list.begin(), list.end(),
                              [value](float entry) { return Mathf::Approximately(entry, value); });
    if (found != list.end()) list.erase(found);
}

namespace {
// Not bound to the component: the request is made when the delay runs out,
// whatever happened to the component meanwhile.
Task<> AddAfter(int delayMs, float value, Ref<ApplyTimescaleOnEnable> owner, bool* applied) {
    co_await Delay(delayMs);
    TimescaleController::AddOverrideS(value);
    if (owner) *applied = true;
}
} // namespace

void ApplyTimescaleOnEnable::OnEnable() {
    if (_delayMS == 0) {
        TimescaleController::AddOverrideS(_value);
        _isApplied = true;
        return;
    }
    AddAfter(_delayMS, _value, Ref<ApplyTimescaleOnEnable>(this), &_isApplied).Forget();
}

void ApplyTimescaleOnEnable::OnDisable() {
    if (_isApplied) TimescaleController::RemoveOverrideS(_value);
}
