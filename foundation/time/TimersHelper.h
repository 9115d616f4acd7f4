#pragma once

#include "engine/async/Waits.h"
#include "engine/core/TimeSpan.h"
#include "foundation/Korvane.h"

#include <array>
#include <string>

namespace Korvane {

// Shared, reusable waits for timed routines, the two-digit texts "00" to "59" and
// one-second time spans, made once so routines allocate no waits of their own.
class TimersHelper {
public:
    static inline const Seconds WaitHalf{0.5};
    static inline const SecondsRealtime WaitHalfR{0.5};
    static inline const Seconds Wait1{1};
    static inline const Seconds Wait2{2};
    static inline const Seconds Wait3{3};
    static inline const Seconds Wait5{5};
    static inline const Seconds Wait10{10};
    static inline const Seconds Wait15{15};
    static inline const Seconds Wait20{20};
    static inline const Seconds Wait60{60};
    static inline const FixedStep WaitFixed{};
    static inline const SecondsRealtime Wait1rt{1};

    static const std::array<std::string, 60> NumberStrings;

    static inline const TimeSpan _timeOne = TimeSpan::FromSeconds(1);
    static inline const TimeSpan TimeSpan1Sec = TimeSpan::FromSeconds(1);

    static constexpr float YearToSec2k = 2000.0f * 365.0f * 86400.0f;
    static constexpr float YearToMin2k = 2000.0f * 365.0f * 1440.0f;
};

} // namespace Korvane
