/*
 * Turns a list of knots into cubic Bezier curves and evaluates them by distance along the whole
 * path. Each edit to the knots, the type or the closed flag ends in Rebuild, which recomputes
 * control points, lengths and start distances. Evaluation wraps t, lets Locate find the curve and
 * its local u, then applies the Bezier formula. Nearest searches straight chords between evaluated
 * points, and SplineContainer wraps these calls in conversions between world and local space.
 */
#include "engine/core/Spline.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Chords measured per curve on each rebuild; more of them bring the length closer to the true arc
// at a higher cost per edit.
constexpr int kLengthSamples = 64;
constexpr int kRefineSegments = 16;

// The four weights sum to 1; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
Vector3 BezierPoint(const std::array<Vector3, 4>& p, float u) {
    float v = 1.0f - u;
    return p[0] * (v * v * v) + p[1] * (3 * v * v * u) + p[2] * (3 * v * u * u) + p[3] * (u * u * u);
}

Vector3 BezierDerivative(const std::array<Vector3, 4>& p, float u) {
    float v = 1.0f - u;
    return (p[1] - p[0]) * (3 * v * v) + (p[2] - p[1]) * (6 * v * u) + (p[3] - p[2]) * (3 * u * u);
}

} // namespace

Spline Spline::CatmullRom(std::vector<Vector3> points, bool closed) {
    Spline spline;
    spline._type = SplineType::CatmullRom;
    spline._closed = closed;
    for (const Vector3& p : points)
        spline._knots.emplace_back(p);
    spline.Rebuild();
    return spline;
}

Spline Spline::Linear(std::vector<Vector3> points, bool closed) {
    Spline spline = CatmullRom(std::move(points), closed);
    spline.SetType(SplineType::Linear);
    return spline;
}

Spline Spline::Bezier(std::vector<BezierKnot> knots, bool closed) {
    Spline spline;
    spline._type = SplineType::Bezier;
    spline._closed = closed;
    spline._knots = std::move(knots);
    spline.Rebuild();
    return spline;
}

void Spline::SetType(SplineType type) {
    _type = type;
    Rebuild();
}

void Spline::SetClosed(bool closed) {
    _closed = closed;
    Rebuild();
}

void Spline::SetKnot(int index, const BezierKnot& knot) {
    // at() throws for an index out of range, and a negative one becomes a huge size_t and throws
    // too. InsertKnot clamps its index instead, and RemoveKnot ignores a bad one.
    _knots.at(static_cast<size_t>(index)) = knot;
    Rebuild();
}

void Spline::AddKnot(const BezierKnot& knot) {
    _knots.push_back(knot);
    Rebuild();
}

void Spline::InsertKnot(int index, const BezierKnot& knot) {
    // An index at or past knotCount() appends.
    size_t at = static_cast<size_t>(std::clamp(index, 0, knotCount()));
    _knots.insert(_knots.begin() + static_cast<std::ptrdiff_t>(at), knot);
    Rebuild();
}

void Spline::RemoveKnot(int index) {
    if (index < 0 || index >= knotCount()) return;
    _knots.erase(_knots.begin() + index);
    Rebuild();
}

void Spline::Clear() {
    _knots.clear();
    Rebuild();
}

// The Catmull-Rom tangent at knot i, per unit of the curve parameter.
Vector3 Spline::Handle(size_t i, bool out) const {
    // Needs at least two knots, which Rebuild checks before calling.
    size_t n = _knots.size();
    const Vector3& p = _knots[i].position;
    Vector3 tangent;
    if (_closed) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at knot
        // 0.
        tangent = (_knots[(i + 1) % n].position - _knots[(i + n - 1) % n].position) * 0.5f;
    } else if (i == 0) {
        // An end knot of an open spline has one neighbour, so its tangent is the whole step to it,
        // not half the span between two.
        tangent = _knots[1].position - p;
    } else if (i == n - 1) {
        tangent = p - _knots[n - 2].position;
    } else {
        tangent = (_knots[i + 1].position - _knots[i - 1].position) * 0.5f;
    }
    // A Bezier curve leaves its first point at three times the step to the next control point, so
    // a third of the tangent gives exactly that tangent.
    return out ? p + tangent / 3.0f : p - tangent / 3.0f;
}

void Spline::Rebuild() {
    _curves.clear();
    _length = 0;
    size_t n = _knots.size();
    // Below two knots no curves exist; position queries then fall back on the single knot or zero.
    if (n < 2) return;
    // A closed spline has one more curve, from the last knot back to the first: four knots give
    // four curves instead of three.
    size_t count = _closed ? n : n - 1;
    _curves.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        size_t j = (i + 1) % n;
        const Vector3& a = _knots[i].position;
        const Vector3& b = _knots[j].position;
        Curve curve;
        switch (_type) {
        case SplineType::Linear:
            // Control points at the thirds make the position advance evenly with u along the
            // straight line.
            curve.p = {a, Vector3::LerpUnclamped(a, b, 1.0f / 3.0f),
                       Vector3::LerpUnclamped(a, b, 2.0f / 3.0f), b};
            break;
        case SplineType::Bezier:
            // Knot tangents are offsets from their own knot, not positions.
            curve.p = {a, a + _knots[i].tangentOut, b + _knots[j].tangentIn, b};
            break;
        case SplineType::CatmullRom:
            curve.p = {a, Handle(i, true), Handle(j, false), b};
            break;
        }
        Vector3 previous = a;
        for (int k = 1; k <= kLengthSamples; ++k) {
            Vector3 next = BezierPoint(curve.p, static_cast<float>(k) / kLengthSamples);
            curve.length += Vector3::Distance(previous, next);
            previous = next;
        }
        // Start distances never decrease along the list, which the binary search in Locate relies
        // on.
        curve.start = _length;
        _length += curve.length;
        _curves.push_back(curve);
    }
}

float Spline::Wrap(float t) const {
    // NaN would pass through the clamping and comparisons and spoil the curve lookup.
    if (std::isnan(t)) return 0.0f;
    if (_closed) return Mathf::Repeat(t, 1.0f);
    return Mathf::Clamp01(t);
}

void Spline::Locate(float t, size_t& curve, float& u) const {
    size_t count = _curves.size();
    if (_length > 0.0f) {
        float target = t * _length;
        // Finds the first curve that starts beyond the target and steps back one. With lengths 2
        // and 6 and t = 0.5, the target is 4, the second curve starts at 2, and u is (4 - 2) / 6 =
        // 1/3.
        auto after = std::upper_bound(_curves.begin(), _curves.end(), target,
                                      [](float value, const Curve& c) { return value < c.start; });
        curve = after == _curves.begin() ? 0 : static_cast<size_t>(after - _curves.begin()) - 1;
        const Curve& c = _curves[curve];
        u = c.length > 0.0f ? Mathf::Clamp01((target - c.start) / c.length) : 0.0f;
        return;
    }
    // Every knot at one place: spread t evenly over the curves.
    float x = t * static_cast<float>(count);
    // At t = 1, x equals count; the cap keeps the last curve, and u becomes 1.
    curve = std::min(static_cast<size_t>(std::max(x, 0.0f)), count - 1);
    u = Mathf::Clamp01(x - static_cast<float>(curve));
}

Vector3 Spline::EvaluatePosition(float t) const {
    if (_knots.empty()) return Vector3::zero;
    if (_curves.empty()) return _knots.front().position;
    size_t curve;
    float u;
    Locate(Wrap(t), curve, u);
    return BezierPoint(_curves[curve].p, u);
}

Vector3 Spline::EvaluateTangent(float t) const {
    if (_curves.empty()) return Vector3::zero;
    size_t curve;
    float u;
    Locate(Wrap(t), curve, u);
    const Curve& c = _curves[curve];
    // The tangent is per unit of t, so the derivative by u is scaled by du/dt. Since u is (t *
    // _length - start) / length, that factor is _length / length: 8 / 2 = 4 on the first of two
    // curves with lengths 2 and 6. With no length at all, Locate spreads t evenly and the factor
    // is the curve count.
    float dudt = static_cast<float>(_curves.size());
    if (_length > 0.0f) dudt = c.length > 0.0f ? _length / c.length : 0.0f;
    return BezierDerivative(c.p, u) * dudt;
}

float Spline::BestOnChords(const Vector3& point, float from, float to, int count) const {
    // Measured in double: far from the spline, the squared distances of neighbouring feet differ
    // by less than a float can tell, and the search would settle anywhere along them.
    struct D3 {
        double x, y, z;
    };
    // Positions are taken relative to the query point, so the squared length of a foot below is
    // its squared distance.
    auto widen = [&point](const Vector3& v) { return D3{v.x - point.x, v.y - point.y, v.z - point.z}; };
    float bestT = from;
    double bestSqr = std::numeric_limits<double>::infinity();
    float step = (to - from) / static_cast<float>(count);
    D3 a = widen(EvaluatePosition(from));
    for (int k = 0; k < count; ++k) {
        float ta = from + step * static_cast<float>(k);
        // The last chord ends at exactly to, so rounding in the steps cannot leave a gap.
        float tb = k + 1 == count ? to : ta + step;
        D3 b = widen(EvaluatePosition(tb));
        D3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
        double sqrLength = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        double s = 0.0;
        // Projects the query point onto the chord and clamps to its ends. For a = (-1, 2, 0) and b
        // = (3, 2, 0), s is 4 / 16 = 0.25 and the foot is (0, 2, 0). A chord of zero length keeps
        // s at 0.
        if (sqrLength > 0.0) s = std::clamp(-(a.x * ab.x + a.y * ab.y + a.z * ab.z) / sqrLength, 0.0, 1.0);
        D3 foot{a.x + ab.x * s, a.y + ab.y * s, a.z + ab.z * s};
        double sqr = foot.x * foot.x + foot.y * foot.y + foot.z * foot.z;
        // The strict comparison keeps the earliest t on a tie.
        if (sqr < bestSqr) {
            bestSqr = sqr;
            bestT = ta + (tb - ta) * static_cast<float>(s);
        }
        a = b;
    }
    return bestT;
}

SplineNearest Spline::Nearest(const Vector3& point, int resolution, int iterations) const {
    SplineNearest result;
    if (_knots.empty()) {
        result.distance = point.Magnitude();
        return result;
    }
    if (_curves.empty()) {
        result.position = _knots.front().position;
        result.distance = Vector3::Distance(point, result.position);
        return result;
    }
    int samples = std::max(resolution, 1);
    float t = BestOnChords(point, 0.0f, 1.0f, samples);
    // One sample spacing to either side, so the first refined window covers the whole chord that t
    // was found on.
    float half = 1.0f / static_cast<float>(samples);
    for (int i = 0; i < iterations; ++i) {
        float from = t - half;
        float to = t + half;
        // On a closed spline the window may cross the seam, because EvaluatePosition wraps t; an
        // open one must stop at its ends.
        if (!_closed) {
            from = std::max(from, 0.0f);
            to = std::min(to, 1.0f);
        }
        t = BestOnChords(point, from, to, kRefineSegments);
        // Each full window shrinks eightfold: a half of 0.1 spans 0.2, and 0.2 / 16 gives 0.0125.
        half = (to - from) / kRefineSegments;
    }
    // A window across the seam can leave t below 0 or above 1.
    result.t = Wrap(t);
    result.position = EvaluatePosition(result.t);
    result.distance = Vector3::Distance(point, result.position);
    return result;
}

Vector3 SplineContainer::EvaluatePosition(float t) const {
    return transform().TransformPoint(_spline.EvaluatePosition(t));
}

Vector3 SplineContainer::EvaluateTangent(float t) const {
    // A tangent is a difference between points, not a place, so it goes through TransformVector
    // and not TransformPoint.
    return transform().TransformVector(_spline.EvaluateTangent(t));
}

SplineNearest SplineContainer::Nearest(const Vector3& worldPoint, int resolution, int iterations) const {
    SplineNearest result =
        _spline.Nearest(transform().InverseTransformPoint(worldPoint), resolution, iterations);
    result.position = transform().TransformPoint(result.position);
    // The distance found in local space does not account for the transform's scale, so it is
    // measured again between world points.
    result.distance = Vector3::Distance(worldPoint, result.position);
    return result;
}

} // namespace engine
