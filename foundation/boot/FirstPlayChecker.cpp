/*
 * Works out at Awake, from two stored integers that start out missing and are each set to 0 once,
 * whether this is the first or second launch.
 */
#include "foundation/boot/FirstPlayChecker.h"

#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"

using namespace engine;

void FirstPlayChecker::Awake() {
    _isFirstPlay = Prefs::GetInt("fp", 1) == 1;
    if (_isFirstPlay) {
        Prefs::SetInt("fp", 0);
        Prefs::SetString("fpDate", Time::UtcNow().ToString("MM/dd/yyyy HH:mm:ss"));
        return;
    }
    _isSecondPlay = Prefs::GetInt("sp", 1) == 1;
    if (_isSecondPlay) Prefs::SetInt("sp", 0);
}
