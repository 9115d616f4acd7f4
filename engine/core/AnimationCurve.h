#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

// One key of a curve: a value at a time, with the slopes (value per unit of time) with which
// the curve arrives at the key (inTangent) and leaves it (outTangent). An infinite tangent
// makes the segment on that side a step: the curve holds the earlier key's value until the
// later key's time.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time, float value) : time(time), value(value) {}
    constexpr Keyframe(float time, float value, float inTangent, float outTangent)
        : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
};

// A keyed curve of one float over time (turn-rate multipliers, pulse and opening scales,
// the shape of a touch pad's response, a scale feedback). Between two keys the value is the
// cubic Hermite segment through both values with the left key's out tangent and the right
// key's in tangent; before the first key and after the last the curve holds the end values.
// An empty curve is 0 everywhere; a single key is constant.
class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight from (t0, v0) to (t1, v1): both tangents are the slope.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // From (t0, v0) to (t1, v1) with flat tangents at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    // Keys stay sorted by time. A key at the time of an existing one replaces it; AddKey returns
    // the index where the key now stands.
    int AddKey(const Keyframe& key);
    // A key with flat tangents.
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces key `index` by `key` (which may move it); returns its new index, -1 for a bad index.
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);
    void Clear() { _keys.clear(); }

    const std::vector<Keyframe>& keys() const { return _keys; }
    int length() const { return static_cast<int>(_keys.size()); }
    const Keyframe& operator[](int index) const { return _keys.at(static_cast<std::size_t>(index)); }

    // Sets both tangents of key `index` to the slope through its neighbours (a smooth curve
    // through the keys; the end keys take the slope of their single segment).
    void SmoothTangents(int index);
    // The same for every key.
    void SmoothAllTangents();
    // Makes every segment a straight line between its keys.
    void SetLinearTangents();

private:
    void Sort();
    std::vector<Keyframe> _keys;
};

} // namespace engine
