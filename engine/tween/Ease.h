#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

// The standard ease curves. Each maps progress 0..1 to 0..1 (Back and Elastic overshoot
// on the way); In starts slowly, Out ends slowly, InOut does both.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// A custom ease: progress 0..1 in, eased progress out (an animation curve, for example).
using EaseFunction = std::function<float(float)>;

struct Easing {
    static constexpr int Count = static_cast<int>(Ease::InOutBounce) + 1;

    // The eased progress at `t`; t is clamped to 0..1.
    static float Evaluate(Ease ease, float t);
    static std::string_view Name(Ease ease);
};

} // namespace engine
