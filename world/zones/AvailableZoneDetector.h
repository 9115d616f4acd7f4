#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"

// Sits on a body that must stay in the legal play area and counts the legal volumes it
// touches. Whenever the count is set above 0 it raises OnEnterPlayzone; at 0 or below
// the body has left the area (ProcessExitZone, which raises OnExitPlayzone; the detector
// kinds add what happens to a body that stays out).
class AvailableZoneDetector : public engine::Behaviour {
public:
    engine::Event<> OnEnterPlayzone;
    engine::Event<> OnExitPlayzone;

    virtual int ControlZonesCount() const { return _controlZonesCount; }
    virtual void SetControlZonesCount(int value) {
        _controlZonesCount = value;
        if (value <= 0) {
            ProcessExitZone();
        } else {
            OnEnterPlayzone.Invoke();
        }
    }
    virtual void ProcessExitZone() { OnExitPlayzone.Invoke(); }

    // A disabled detector counts nothing, and says nothing about it.
    void OnDisable() override { _controlZonesCount = 0; }

protected:
    int _controlZonesCount = 0;
};
