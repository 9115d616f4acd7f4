#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

#include <array>
#include <vector>

namespace engine {

enum class SplineType {
    CatmullRom, // a smooth curve through every knot position; knot tangents are derived
    Bezier,     // cubic segments shaped by each knot's in and out tangents
    Linear,     // straight lines between the knot positions
};

// A knot of a spline. The tangents are offsets from the position (the Bezier handles); only
// Bezier splines read them.
struct BezierKnot {
    Vector3 position;
    Vector3 tangentIn;
    Vector3 tangentOut;

    constexpr BezierKnot() = default;
    constexpr BezierKnot(const Vector3& position) : position(position) {}
    constexpr BezierKnot(const Vector3& position, const Vector3& tangentIn, const Vector3& tangentOut)
        : position(position), tangentIn(tangentIn), tangentOut(tangentOut) {}
};

struct SplineNearest {
    Vector3 position; // the nearest point found on the spline
    float t = 0;      // its parameter, 0..1
    float distance = 0;
};

// A curve through knots, open or closed, parameterised by t in 0..1 over its whole length:
// each segment between two knots takes a share of 0..1 proportional to its length (t = 0.5 is
// near the middle of the path whatever the knot spacing). An open spline clamps t to 0..1 and
// has ends at 0 and 1; a closed spline joins its last knot back to its first, and t wraps, so
// 0, 1 and 2 are the same point and the curve has no ends.
// Catmull-Rom splines pass through every knot with the tangent (next - previous) / 2; the open
// ends mirror their neighbour, so they leave straight toward it.
class Spline {
public:
    Spline() = default;
    static Spline CatmullRom(std::vector<Vector3> points, bool closed = false);
    static Spline Linear(std::vector<Vector3> points, bool closed = false);
    static Spline Bezier(std::vector<BezierKnot> knots, bool closed = false);

    SplineType type() const { return _type; }
    void SetType(SplineType type);
    bool closed() const { return _closed; }
    void SetClosed(bool closed);

    int knotCount() const { return static_cast<int>(_knots.size()); }
    const std::vector<BezierKnot>& knots() const { return _knots; }
    const BezierKnot& knot(int index) const { return _knots.at(static_cast<size_t>(index)); }
    void SetKnot(int index, const BezierKnot& knot);
    void AddKnot(const BezierKnot& knot);
    void InsertKnot(int index, const BezierKnot& knot);
    void RemoveKnot(int index);
    void Clear();

    // Segments between knots: knots - 1 when open, knots when closed (none below two knots).
    int curveCount() const { return static_cast<int>(_curves.size()); }
    float length() const { return _length; }

    // With no knot these are zero; with one knot the position is that knot and the tangent zero.
    Vector3 EvaluatePosition(float t) const;
    // The derivative of the position by t: it points along the spline in the direction of
    // growing t, and its length is about the spline's length where the spline runs evenly.
    Vector3 EvaluateTangent(float t) const;

    // The point of the spline nearest to `point`. The spline is first sampled at `resolution`
    // evenly spaced parameters (the closest point of each chord between samples is measured),
    // then each of `iterations` passes samples the two chords around the best point again,
    // sixteen times finer. The position returned lies on the spline at the parameter found.
    SplineNearest Nearest(const Vector3& point, int resolution = 64, int iterations = 2) const;

private:
    struct Curve {
        std::array<Vector3, 4> p; // cubic Bezier control points
        float length = 0;
        float start = 0; // length of the curves before this one
    };

    void Rebuild();
    Vector3 Handle(size_t curve, bool out) const;
    float Wrap(float t) const;
    // The curve index and its local parameter at spline parameter t (already wrapped/clamped).
    void Locate(float t, size_t& curve, float& u) const;
    // Best parameter on the chords between `count` + 1 samples from `from` to `to`.
    float BestOnChords(const Vector3& point, float from, float to, int count) const;

    SplineType _type = SplineType::CatmullRom;
    bool _closed = false;
    std::vector<BezierKnot> _knots;
    std::vector<Curve> _curves;
    float _length = 0;
};

// A spline placed in the level: the spline lives in the container's local space, and the
// world queries below convert through its transform. Nearest takes the world point into local
// space and searches there (so a non-uniform scale measures in local units), then returns the
// world point and the world distance.
class SplineContainer : public Component {
public:
    Spline& spline() { return _spline; }
    const Spline& spline() const { return _spline; }
    void SetSpline(Spline spline) { _spline = std::move(spline); }

    Vector3 EvaluatePosition(float t) const;
    Vector3 EvaluateTangent(float t) const;
    SplineNearest Nearest(const Vector3& worldPoint, int resolution = 64, int iterations = 2) const;

private:
    Spline _spline;
};

} // namespace engine
