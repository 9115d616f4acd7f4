#pragma once

#include "engine/anim/AnimationState.h"
#include "engine/core/Vector.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Clips blended by a parameter. The children play in step: they share the mixer's
// normalized time, so a walk and a run of different lengths keep their feet together;
// the mixer's length is the children's lengths by weight. Named events come from the
// heaviest child only, so a blend of two steps raises one footstep.
class MixerState : public AnimationState {
public:
    std::string name() const override { return _name; }
    void SetName(std::string_view name) { _name = name; }
    float length() const override;
    bool isLooping() const override;

    int childCount() const { return static_cast<int>(_children.size()); }
    const ClipPtr& childClip(int index) const { return _children[static_cast<size_t>(index)]->clip(); }
    // Weight of each child within the mixer (they sum to 1), for the current parameter.
    float childWeight(int index) const;

protected:
    void AddChild(ClipPtr clip);
    // Writes _childWeights from the parameter.
    virtual void UpdateWeights() const = 0;
    void MarkWeightsDirty() { _weightsDirty = true; }
    void EnsureWeights() const;

    void Resolve(Animator& animator) override;
    void Accumulate(const Animator& animator, detail::PoseAccumulator& pose, float weight) override;
    void AddCurves(const std::vector<std::string>& names, std::vector<float>& values,
                   float weight) const override;
    void MarkBones(std::vector<uint8_t>& animated) const override;
    void CollectEvents(std::vector<AnimationEvent>& out) const override;
    void OnTimeChanged() override;

    std::string _name = "Mixer";
    std::vector<std::shared_ptr<ClipState>> _children;
    mutable std::vector<float> _childWeights;
    mutable bool _weightsDirty = true;
};

// A one-dimensional blend: each child sits at a threshold; a parameter between two
// neighbouring thresholds blends those two linearly, outside the range the nearest
// end child plays alone.
class LinearMixerState final : public MixerState {
public:
    LinearMixerState() = default;

    // Thresholds need not be added in order.
    void Add(ClipPtr clip, float threshold);
    float threshold(int index) const { return _thresholds[static_cast<size_t>(index)]; }

    float parameter() const { return _parameter; }
    void SetParameter(float value);

protected:
    void UpdateWeights() const override;

private:
    std::vector<float> _thresholds;
    std::vector<size_t> _order; // children by threshold
    float _parameter = 0;
};

// A two-dimensional blend over children placed on a plane (gradient band
// interpolation): at a child's point that child plays alone, and weights fall off
// linearly toward each neighbour.
class MixerState2D final : public MixerState {
public:
    MixerState2D() = default;

    void Add(ClipPtr clip, const Vector2& position);
    const Vector2& position(int index) const { return _positions[static_cast<size_t>(index)]; }

    const Vector2& parameter() const { return _parameter; }
    void SetParameter(const Vector2& value);
    void SetParameterX(float x) { SetParameter(Vector2(x, _parameter.y)); }
    void SetParameterY(float y) { SetParameter(Vector2(_parameter.x, y)); }

protected:
    void UpdateWeights() const override;

private:
    std::vector<Vector2> _positions;
    Vector2 _parameter;
};

} // namespace engine
