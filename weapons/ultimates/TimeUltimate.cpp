/*
 * Freezes time after a delay and leaves the unfreeze to a single countdown. StopTimeTask adds to
 * the shared timer that Countdown drains frame by frame.
 */
#include "weapons/ultimates/TimeUltimate.h"

#include "engine/async/Waits.h"
#include "engine/core/Time.h"
#include "foundation/time/GlobalFreezer.h"

namespace Korvane {

void TimeUltimate::OnEnable() {
    _play = OnUltimatePlay.Add(this, [this] { StopTime(); });
}

void TimeUltimate::OnDisable() {
    OnUltimatePlay.Remove(_play);
}

void TimeUltimate::StopTime() {
    StopTimeTask().Forget(this);
}

Task<> TimeUltimate::StopTimeTask() {
    co_await Delay(2000);
    GlobalFreezer::FreezeShortcutS();
    // With the default 5 s, a freeze arriving with 3 s left raises the timer to 8, and the
    // countdown already running uses it up.
    _timeStopTimer += _timeStopDuration;
    if (!_isTaskRunning) Countdown().Forget(this);
}

Task<> TimeUltimate::Countdown() {
    _isTaskRunning = true;
    while (_timeStopTimer > 0) {
        _timeStopTimer -= Time::deltaTime();
        co_await NextFrame{};
    }
    GlobalFreezer::UnfreezeS();
    _isTaskRunning = false;
}

} // namespace Korvane
