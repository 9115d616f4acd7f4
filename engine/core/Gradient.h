#pragma once

#include "engine/core/Color.h"

#include <vector>

namespace engine {

struct GradientColorKey {
    Color color = Color::white; // alpha ignored: alpha comes from the alpha keys
    float time = 0;             // 0..1

    constexpr GradientColorKey() = default;
    constexpr GradientColorKey(const Color& color, float time) : color(color), time(time) {}
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0; // 0..1

    constexpr GradientAlphaKey() = default;
    constexpr GradientAlphaKey(float alpha, float time) : alpha(alpha), time(time) {}
};

enum class GradientMode {
    Blend, // linear between neighbouring keys
    Fixed, // the value of the first key at or after the time: steps, no blending
};

// A colour over 0..1 (bone damage tints, particle colour over life): colour and alpha have
// their own keys and are evaluated separately. Times outside 0..1 are clamped; before the
// first key and after the last each channel holds its end key. With no colour keys the colour
// is white; with no alpha keys the alpha is 1.
class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);

    // A two-key gradient (colour and alpha both from a to b).
    static Gradient Between(const Color& a, const Color& b);

    // Keys are kept sorted by time (clamped into 0..1).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return _alphaKeys; }
    GradientMode mode() const { return _mode; }
    void SetMode(GradientMode mode) { _mode = mode; }

    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
    GradientMode _mode = GradientMode::Blend;
};

} // namespace engine
