/*
 * Stores keyframes and interpolates between them with cubic Hermite segments. Key times are
 * strictly increasing: the constructors establish this through Sort, and AddKey keeps it by
 * inserting in place or replacing. Evaluate and the tangent methods rely on it, as they divide by
 * the time between keys. Tangents are slopes, in value per unit of time.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : _keys(keys) {
    Sort();
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    Sort();
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // Equal tangents at both ends make the segment a straight line; the outer ones are 0 because
    // Evaluate holds the end values outside the keys.
    return AnimationCurve{Keyframe(timeStart, valueStart, 0, slope), Keyframe(timeEnd, valueEnd, slope, 0)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    return AnimationCurve{Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, value)};
    return AnimationCurve{Keyframe(timeStart, value), Keyframe(timeEnd, value)};
}

void AnimationCurve::Sort() {
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Two keys at one time would make a zero-length segment: the later one given wins.
    auto last = std::unique(_keys.rbegin(), _keys.rend(),
                            [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; });
    // Going backwards, unique packs the kept keys at the end, so the leftovers are at the front.
    // For times 0, 1, 1 one element is erased and the later key at 1 remains.
    _keys.erase(_keys.begin(), last.base());
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    // NaN fails both range tests below and would send the search past the last key.
    if (std::isnan(time)) return _keys.front().value;
    if (time <= _keys.front().time) return _keys.front().value;
    // With both ends handled, the search below always finds a key on each side.
    if (time >= _keys.back().time) return _keys.back().value;

    // First key strictly after `time`; the segment is [right - 1, right].
    auto right = std::upper_bound(_keys.begin(), _keys.end(), time,
                                  [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k0 = *(right - 1);
    const Keyframe& k1 = *right;

    // An infinite tangent makes a step: the left value holds until the next key's time.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // The factor dt scales slopes to the segment. Halfway between values 0 and 10, with dt 2, an
    // out tangent of 4 and an in tangent of 0, this gives 5 + 0.125 * 2 * 4 = 6.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != _keys.end() && at->time == key.time) {
        *at = key;
        return static_cast<int>(at - _keys.begin());
    }
    at = _keys.insert(at, key);
    return static_cast<int>(at - _keys.begin());
}

// Returns the key's new index, which can differ from the old one. Moving onto another key's time
// replaces that key, so the curve gets shorter.
int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    _keys.erase(_keys.begin() + index);
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    _keys.erase(_keys.begin() + index);
}

void AnimationCurve::SmoothTangents(int index) {
    if (index < 0 || index >= length() || length() < 2) return;
    size_t i = static_cast<size_t>(index);
    // At either end the key itself stands in for the missing neighbour, giving a one-sided slope.
    const Keyframe& prev = _keys[i == 0 ? 0 : i - 1];
    const Keyframe& next = _keys[i + 1 == _keys.size() ? i : i + 1];
    // For keys (0, 0), (1, 2) and (4, 8) the middle one gets 8 / 4 = 2.
    float slope = (next.value - prev.value) / (next.time - prev.time);
    _keys[i].inTangent = slope;
    _keys[i].outTangent = slope;
}

void AnimationCurve::SmoothAllTangents() {
    for (int i = 0; i < length(); ++i)
        SmoothTangents(i);
}

void AnimationCurve::SetLinearTangents() {
    // The first key's in tangent and the last key's out tangent stay as they are, as no segment
    // uses them.
    for (size_t i = 0; i + 1 < _keys.size(); ++i) {
        float slope = (_keys[i + 1].value - _keys[i].value) / (_keys[i + 1].time - _keys[i].time);
        _keys[i].outTangent = slope;
        _keys[i + 1].inTangent = slope;
    }
}

} // namespace engine
