/*
 * Bends a chain of bones so that its last one reaches for a goal while the segments keep their
 * lengths. A solve copies the bone positions into the points, moves only those copies, and turns
 * the real bones to match at the end. Lengths are measured anew each time, so the current pose is
 * always the starting point.
 */
#include "engine/ik/ChainIK.h"

#include "engine/core/Mathf.h"

namespace engine {

void ChainIK::SetBones(const std::vector<Transform*>& bones) {
    _points.clear();
    for (Transform* bone : bones)
        _points.push_back(Point{Ref<Transform>(bone), 0, bone ? bone->position() : Vector3::zero});
    // Without a target, the goal starts where the chain already ends, so a new chain holds still.
    if (!_points.empty()) position = _points.back().solverPosition;
}

Vector3 ChainIK::goalPosition() const {
    Transform* goal = target.get();
    return goal ? goal->position() : position;
}

void ChainIK::CollectBones(std::vector<Transform*>& out) const {
    for (const Point& point : _points)
        out.push_back(point.transform.get());
}

void ChainIK::OnSolve() {
    size_t count = _points.size();
    if (count < 2 || weight <= 0) return;
    float total = 0;
    for (size_t i = 0; i < count; ++i) {
        Transform* bone = _points[i].transform.get();
        // A single missing bone ends the solve before any bone has been turned.
        if (!bone) return;
        _points[i].solverPosition = bone->position();
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        _points[i].length = Vector3::Distance(_points[i].solverPosition, _points[i + 1].solverPosition);
        total += _points[i].length;
    }
    _points.back().length = 0;
    Vector3 root = _points.front().solverPosition;
    Vector3 goal =
        Vector3::LerpUnclamped(_points.back().solverPosition, goalPosition(), Mathf::Clamp01(weight));

    // With two segments of length 1 and a goal 3 away, the points land 1 and 2 along the line to
    // it.
    if (Vector3::Distance(root, goal) >= total) {
        Vector3 direction = (goal - root).Normalized();
        for (size_t i = 1; i < count; ++i)
            _points[i].solverPosition = _points[i - 1].solverPosition + direction * _points[i - 1].length;
    } else {
        for (int pass = 0; pass < maxIterations; ++pass) {
            _points.back().solverPosition = goal;
            // The index is unsigned, so it is tested before the decrement: the loop runs from
            // count - 2 down to 0.
            for (size_t i = count - 1; i-- > 0;) {
                Vector3 toward = (_points[i].solverPosition - _points[i + 1].solverPosition).Normalized();
                _points[i].solverPosition = _points[i + 1].solverPosition + toward * _points[i].length;
            }
            // The backward pass has pulled the first point off the root. Pinning it again and
            // working forward moves the end off the goal, and that gap is what the tolerance
            // tests.
            _points.front().solverPosition = root;
            for (size_t i = 0; i + 1 < count; ++i) {
                Vector3 toward = (_points[i + 1].solverPosition - _points[i].solverPosition).Normalized();
                _points[i + 1].solverPosition = _points[i].solverPosition + toward * _points[i].length;
            }
            if (Vector3::Distance(_points.back().solverPosition, goal) <= tolerance) break;
        }
    }

    // Turn each bone so that its child lands where the passes put it.
    for (size_t i = 0; i + 1 < count; ++i) {
        // Goes from the root down because turning a bone moves everything below it; the child's
        // position must be read after its parents have turned.
        Transform& bone = *_points[i].transform.get();
        Transform& child = *_points[i + 1].transform.get();
        Vector3 from = child.position() - bone.position();
        Vector3 to = _points[i + 1].solverPosition - bone.position();
        if (from.SqrMagnitude() > 1e-12f && to.SqrMagnitude() > 1e-12f)
            bone.SetRotation(Quaternion::FromToRotation(from, to) * bone.rotation());
    }
}

} // namespace engine
