/*
 * Blends child clips by weights derived from a parameter. Adding a child or changing the parameter
 * only marks the weights dirty; EnsureWeights recomputes them through the subclass's UpdateWeights
 * when a reader next needs them. Pose and curve calls then pass down the mixer's weight times the
 * child's. Children, weights and the subclass's thresholds or positions share one index, so they
 * must grow together.
 */
#include "engine/anim/MixerState.h"

#include "engine/core/Mathf.h"

#include <algorithm>
#include <numeric>

namespace engine {

float MixerState::length() const {
    EnsureWeights();
    float total = 0;
    // With weights 0.75 and 0.25 and lengths 1.0 and 0.6 the round lasts 0.9 seconds.
    for (size_t i = 0; i < _children.size(); ++i)
        total += _childWeights[i] * _children[i]->length();
    return total;
}

bool MixerState::isLooping() const {
    return !_children.empty() && _children.front()->isLooping();
}

float MixerState::childWeight(int index) const {
    EnsureWeights();
    return _childWeights[static_cast<size_t>(index)];
}

void MixerState::AddChild(ClipPtr clip) {
    auto child = std::make_shared<ClipState>(std::move(clip));
    // A child added during playback joins at the mixer's current time instead of starting from 0.
    child->_normalizedTime = _normalizedTime;
    child->_previousNormalizedTime = _previousNormalizedTime;
    _children.push_back(std::move(child));
    _childWeights.push_back(0);
    _weightsDirty = true;
}

void MixerState::EnsureWeights() const {
    if (!_weightsDirty) return;
    // Zeroing first lets UpdateWeights write only the children that play. An empty mixer skips it,
    // since the subclasses read a first child.
    _childWeights.assign(_children.size(), 0.0f);
    if (!_children.empty()) UpdateWeights();
    _weightsDirty = false;
}

void MixerState::Resolve(Animator& animator) {
    for (auto& child : _children)
        child->Resolve(animator);
}

void MixerState::Accumulate(const Animator& animator, detail::PoseAccumulator& pose, float weight) {
    EnsureWeights();
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_childWeights[i] > 0) _children[i]->Accumulate(animator, pose, weight * _childWeights[i]);
    }
}

void MixerState::AddCurves(const std::vector<std::string>& names, std::vector<float>& values,
                           float weight) const {
    EnsureWeights();
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_childWeights[i] > 0) _children[i]->AddCurves(names, values, weight * _childWeights[i]);
    }
}

// Children of weight 0 mark their bones too, so the marked set does not depend on the parameter.
void MixerState::MarkBones(std::vector<uint8_t>& animated) const {
    for (const auto& child : _children)
        child->MarkBones(animated);
}

void MixerState::CollectEvents(std::vector<AnimationEvent>& out) const {
    EnsureWeights();
    if (_children.empty()) return;
    // On a tie max_element returns the first, so the child added earlier raises the events.
    auto heaviest = std::max_element(_childWeights.begin(), _childWeights.end());
    if (*heaviest <= 0) return;
    _children[static_cast<size_t>(heaviest - _childWeights.begin())]->CollectEvents(out);
}

// Both times are copied because a child's events are those between its previous and current time.
void MixerState::OnTimeChanged() {
    for (auto& child : _children) {
        child->_normalizedTime = _normalizedTime;
        child->_previousNormalizedTime = _previousNormalizedTime;
    }
}

void LinearMixerState::Add(ClipPtr clip, float threshold) {
    AddChild(std::move(clip));
    _thresholds.push_back(threshold);
    _order.resize(_thresholds.size());
    // Thresholds 2, 0, 1 give the order 1, 2, 0. The children themselves stay put, so indices held
    // by callers remain valid.
    std::iota(_order.begin(), _order.end(), size_t{0});
    std::stable_sort(_order.begin(), _order.end(),
                     [this](size_t a, size_t b) { return _thresholds[a] < _thresholds[b]; });
}

void LinearMixerState::SetParameter(float value) {
    if (value == _parameter) return;
    _parameter = value;
    MarkWeightsDirty();
}

void LinearMixerState::UpdateWeights() const {
    size_t count = _children.size();
    const std::vector<size_t>& order = _order;
    if (_parameter <= _thresholds[order.front()]) {
        _childWeights[order.front()] = 1;
        return;
    }
    if (_parameter >= _thresholds[order.back()]) {
        _childWeights[order.back()] = 1;
        return;
    }
    for (size_t k = 0; k + 1 < count; ++k) {
        float lo = _thresholds[order[k]];
        float hi = _thresholds[order[k + 1]];
        if (_parameter >= lo && _parameter <= hi) {
            // Between thresholds 0 and 2 a parameter of 0.5 gives t = 0.25, so the weights are
            // 0.75 and 0.25.
            float t = hi > lo ? (_parameter - lo) / (hi - lo) : 0.0f;
            _childWeights[order[k]] = 1 - t;
            _childWeights[order[k + 1]] = t;
            return;
        }
    }
}

void MixerState2D::Add(ClipPtr clip, const Vector2& position) {
    AddChild(std::move(clip));
    _positions.push_back(position);
}

void MixerState2D::SetParameter(const Vector2& value) {
    if (value.x == _parameter.x && value.y == _parameter.y) return;
    _parameter = value;
    MarkWeightsDirty();
}

void MixerState2D::UpdateWeights() const {
    size_t count = _children.size();
    float total = 0;
    for (size_t i = 0; i < count; ++i) {
        float w = 1;
        Vector2 toParameter = _parameter - _positions[i];
        for (size_t j = 0; j < count && w > 0; ++j) {
            if (j == i) continue;
            Vector2 edge = _positions[j] - _positions[i];
            float sqr = edge.SqrMagnitude();
            // Children at the same point do not limit each other, which also avoids a division by
            // zero; they end up with equal weights.
            if (sqr <= 1e-12f) continue;
            // Falls from 1 at the child's own point to 0 at the other's, and the strictest
            // neighbour counts. For points (0,0) and (2,0) and parameter (0.5,0) the results are
            // 0.75 and 0.25.
            w = std::min(w, Mathf::Clamp01(1 - Vector2::Dot(toParameter, edge) / sqr));
        }
        _childWeights[i] = w;
        total += w;
    }
    // The raw weights need not sum to 1: points (0,0), (1,0) and (0,1) with parameter (0.5,0.5)
    // give 0.5 each, a total of 1.5, so each becomes a third.
    if (total > 0) {
        for (float& w : _childWeights)
            w /= total;
    } else {
        // Outside every band (cannot happen with the hull around the parameter); take the nearest.
        size_t nearest = 0;
        for (size_t i = 1; i < count; ++i) {
            if ((_parameter - _positions[i]).SqrMagnitude() <
                (_parameter - _positions[nearest]).SqrMagnitude())
                nearest = i;
        }
        _childWeights[nearest] = 1;
    }
}

} // namespace engine
