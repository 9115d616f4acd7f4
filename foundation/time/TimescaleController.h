#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Static.h"

#include <vector>

// The one owner of the global time scale: any number of parties may ask for a
// slower or faster game at once; the smallest request wins, and the scale goes
// back to 1 when the last request is withdrawn.
class TimescaleController {
public:
    static void AddOverrideS(float value);
    static void RemoveOverrideS(float value);
    // Largest first, so the last entry is the request in force.
    static const std::vector<float>& Overrides() { return _overridesList.get(); }

private:
    static inline engine::Static<std::vector<float>> _overridesList;
};

// Holds one time-scale request while it is enabled. Each enable owns one request, made
// at once or after the delay, and withdrawn exactly once when that enable ends; a delayed
// request whose enable ended first is never made.
class ApplyTimescaleOnEnable : public engine::Behaviour {
public:
    float _value = 0;
    int _delayMS = 0;
    float _defaultValue = 0;

    bool isApplied() const { return _isApplied; }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task<> AddAfter(int delayMs, int enable);

    bool _isApplied = false;
    // Counts enables and disables, so a delay knows whether its enable still holds.
    int _enable = 0;
};
