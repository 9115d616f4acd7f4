/*
 * Splits a time span into the selected units and counts it down in a routine. SetTimer stores the
 * time, writes it at once and replaces a running count with a new one; the routine then waits,
 * subtracts a second and writes again until nothing is left. Both share _timer, so the text shows
 * what the count has reached.
 */
#include "interface/hud/GUITimer.h"

#include "engine/async/Waits.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

using namespace engine;

namespace Korvane {

namespace {
const engine::Seconds kOneSecond{1};
const SecondsRealtime kOneRealSecond{1};
const TimeSpan kOneSecondSpan = TimeSpan::FromSeconds(1);

// Days, hours, minutes, seconds: the size of each unit and what it wraps at.
constexpr std::array<int64_t, 4> kUnitTicks{TimeSpan::TicksPerSecond, TimeSpan::TicksPerMinute,
                                            TimeSpan::TicksPerHour, TimeSpan::TicksPerDay};
// The index in both tables is the unit's bit number in TimeConstraints, from 0 for seconds to 3
// for days.
constexpr std::array<int64_t, 4> kWraps{60, 60, 24, 365};
} // namespace

// 3725 seconds with minutes and seconds selected gives 62 and 5, so "{0:00}:{1:00}" reads 62:05;
// with hours selected as well the numbers are 1, 2 and 5.
bool GUITimer::CountdownText(TimeSpan time, int constraints, const std::string& format, std::string& out) {
    std::vector<FormatArg> numbers;
    bool largest = true;
    for (int bit = 3; bit >= 0; --bit) {
        if (!(constraints & (1 << bit))) continue;
        int64_t whole = time.Ticks() / kUnitTicks[bit];
        if (!largest) whole %= kWraps[bit];
        largest = false;
        numbers.push_back(detail::MakeFormatArg(static_cast<int64_t>(whole)));
    }
    if (numbers.empty()) return false;
    out = detail::FormatComposite(format, numbers);
    return true;
}

void GUITimer::Awake() {
    Init();
}

void GUITimer::Init() {
    // SetTimer may come before Awake, so whichever runs first does the setup.
    if (_isInited) return;
    _isInited = true;
    _constraintsCount = 0;
    for (int bit = 0; bit < 4; ++bit)
        _constraintsCount += (_usedConstraints >> bit) & 1;
    _insertInts.assign(_constraintsCount, 0);
}

void GUITimer::SetTimer(TimeSpan time) {
    Init();
    _timer = time;
    WriteText();
    // A count left running would subtract from the same _timer and make it fall twice as fast.
    if (_routine) StopRoutine(_routine);
    if (gameObject().activeInHierarchy()) _routine = StartRoutine(Tick());
}

void GUITimer::SetText(const std::string& text) {
    if (_textField) _textField->SetText(text);
}

void GUITimer::WriteText() {
    std::string text;
    try {
        if (CountdownText(_timer, _usedConstraints, format2, text)) SetText(text);
    } catch (const std::exception& error) {
        Log::Error(
            fmt::format("GUITimer: the format \"{}\" does not fit its units: {}", format2, error.what()));
    }
}

Routine GUITimer::Tick() {
    // Waiting a frame keeps OnTimerEnd from being raised inside SetTimer, even for a time of zero.
    co_await NextFrame{};
    WriteText();
    // A start of 2.5 seconds takes three waits and ends at -0.5, which whole-number division
    // writes as 0.
    while (_timer > TimeSpan::Zero) {
        if (_isUnscaled)
            co_await kOneRealSecond;
        else
            co_await kOneSecond;
        _timer -= kOneSecondSpan;
        WriteText();
    }
    OnTimerEnd.Invoke();
}

} // namespace Korvane
