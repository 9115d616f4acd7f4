#pragma once

#include "weapons/ultimates/Ultimate.h"

namespace Korvane {

// Freezes the world 2 s after the play; a play during the freeze adds its duration to the
// time left, so one unfreeze comes after the sum.
class TimeUltimate : public Ultimate {
public:
    float _timeStopDuration = 5;
    float _timeStopTimer = 0;
    bool _isTaskRunning = false;

    void OnEnable() override;
    void OnDisable() override;
    void StopTime();

private:
    Task<> StopTimeTask();
    Task<> Countdown();
    Connection _play;
};

} // namespace Korvane
