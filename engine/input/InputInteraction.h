#pragma once

#include <string_view>

namespace engine {

// How presses of one binding turn into action phases.
//   (none)                        the action type's own rules
//   Tap(duration=0.2,pressPoint)  started on press; performed when released within `duration`
//                                 seconds of real time, canceled when held longer
// A string with several interactions uses the first one the engine knows; unknown ones
// are logged as warnings and left out.
struct InputInteraction {
    enum class Kind { Default, Tap };

    Kind kind = Kind::Default;
    float duration = -1;   // negative: the input system's default tap time
    float pressPoint = -1; // negative: the input system's default press point

    static InputInteraction ParseList(std::string_view text, std::string_view context);
};

} // namespace engine
