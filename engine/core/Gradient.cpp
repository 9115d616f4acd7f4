/*
 * Turns a time into a colour by sampling two independent key lists, one for colour and one for
 * alpha, and joining the results. SetKeys establishes what sampling relies on: key times within
 * 0..1 and in ascending order. Evaluate clamps its time the same way, then Sample uses a binary
 * search to find the keys around it.
 */
#include "engine/core/Gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Index of the first key with time >= t, the keys sorted; keys.size() when none.
template <class Key>
size_t FirstAtOrAfter(const std::vector<Key>& keys, float t) {
    auto at = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; });
    return static_cast<size_t>(at - keys.begin());
}

// The key pair around t and the blend between them (same key twice at the ends).
template <class Key, class Value, class Get, class Mix>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get, Mix mix) {
    // With keys at 0.2 and 0.6, t = 0.3 gives right = 1 and s = 0.1 / 0.4 = 0.25; Fixed mode
    // returns the key at 0.6 unmixed.
    size_t right = FirstAtOrAfter(keys, t);
    if (right == keys.size()) return get(keys.back());
    if (right == 0 || mode == GradientMode::Fixed) return get(keys[right]);
    const Key& a = keys[right - 1];
    const Key& b = keys[right];
    float span = b.time - a.time;
    float s = span > 0 ? (t - a.time) / span : 1.0f;
    return mix(get(a), get(b), s);
}

template <class Key>
void SortKeys(std::vector<Key>& keys) {
    // NaN has to go before sorting, as it would break the ordering the comparison must provide.
    for (Key& key : keys)
        key.time = std::isnan(key.time) ? 0.0f : Mathf::Clamp01(key.time);
    // Stability gives equal times a meaning: with red then blue at 0.5, time 0.5 gives red and
    // blending just after it starts from blue.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

} // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : _mode(mode) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

Gradient Gradient::Between(const Color& a, const Color& b) {
    return Gradient({{a, 0.0f}, {b, 1.0f}}, {{a.a, 0.0f}, {b.a, 1.0f}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    _colorKeys = std::move(colorKeys);
    _alphaKeys = std::move(alphaKeys);
    SortKeys(_colorKeys);
    SortKeys(_alphaKeys);
}

Color Gradient::Evaluate(float time) const {
    float t = std::isnan(time) ? 0.0f : Mathf::Clamp01(time);
    Color rgb = Color::white;
    if (!_colorKeys.empty()) {
        rgb = Sample<GradientColorKey, Color>(
            _colorKeys, t, _mode, [](const GradientColorKey& k) { return k.color; },
            [](const Color& a, const Color& b, float s) { return Color::LerpUnclamped(a, b, s); });
    }
    float alpha = 1.0f;
    if (!_alphaKeys.empty()) {
        alpha = Sample<GradientAlphaKey, float>(
            _alphaKeys, t, _mode, [](const GradientAlphaKey& k) { return k.alpha; },
            [](float a, float b, float s) { return Mathf::LerpUnclamped(a, b, s); });
    }
    return rgb.WithAlpha(alpha);
}

} // namespace engine
