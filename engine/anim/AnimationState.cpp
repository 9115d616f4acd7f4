/*
 * Keeps the clock of a state and turns a clip into weighted pose, curve and event contributions.
 * Advance moves the normalized time, where 1 is one full length, and remembers the previous value;
 * events, end crossings and root motion are all worked out from the span between the two. Resolve
 * has to run before Accumulate and MarkBones, which use its track-to-bone table. Callbacks and
 * completions are put in a batch for the player to raise later, except that Stop, Restart and
 * CompletePlay complete a play at once.
 */
#include "engine/anim/AnimationState.h"

#include "engine/anim/AnimationLayer.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Pose.h"
#include "engine/core/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Heading of a rotation about the up axis, degrees.
float Yaw(const Quaternion& rotation) {
    Vector3 forward = rotation * Vector3::forward;
    // A forward axis pointing almost straight up or down has no usable heading.
    if (forward.x * forward.x + forward.z * forward.z < 1e-12f) return 0;
    // Measured from +z towards +x, so a forward of +x gives 90.
    return std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
}

} // namespace

void AnimationState::SetTime(float seconds) {
    float len = length();
    SetNormalizedTime(len > 0 ? seconds / len : 0.0f);
}

void AnimationState::SetNormalizedTime(float value) {
    _normalizedTime = value;
    // Moving both ends of the span makes this a jump: nothing between the old and new time raises
    // events or adds root motion.
    _previousNormalizedTime = value;
    // Landing at or past the end counts as already reached, so the end isn't reported for the
    // jump.
    _endReached = isAtEnd();
    OnTimeChanged();
}

float AnimationState::effectiveWeight() const {
    return _layer ? _fade.weight * _layer->weight() : _fade.weight;
}

float AnimationState::endNormalizedTime() const {
    // NaN means not set; the default end is then 1 forwards and 0 backwards.
    if (!std::isnan(_endNormalizedTime)) return _endNormalizedTime;
    return _speed < 0 ? 0.0f : 1.0f;
}

bool AnimationState::isAtEnd() const {
    if (isLooping()) return false;
    float end = endNormalizedTime();
    return _speed < 0 ? _normalizedTime <= end : _normalizedTime >= end;
}

void AnimationState::Stop() {
    _fade = WeightFade();
    _playing = false;
    _normalizedTime = 0;
    _previousNormalizedTime = 0;
    _endReached = false;
    OnTimeChanged();
    CompletePlay();
}

void AnimationState::CompletePlay() {
    // The end callback belongs to the play that finishes here, so a replaced play won't call it.
    _onEnd = nullptr;
    // Completed through a copy, since code that wakes may start a new play and replace
    // _completion.
    Signal done = _completion;
    done.Complete();
}

void AnimationState::Restart(float normalizedStart) {
    // Completed last, when the new play is fully set up, so that whatever it wakes finds the state
    // consistent.
    Signal previous = _completion;
    _completion = Signal();
    _onEnd = nullptr;
    _normalizedTime = normalizedStart;
    _previousNormalizedTime = normalizedStart;
    _endReached = isAtEnd();
    _playing = true;
    OnTimeChanged();
    previous.Complete();
}

void AnimationState::UpdateFade(float deltaTime) {
    // A state that faded out has left the layer's output.
    if (_fade.Step(deltaTime) && _fade.weight == 0) _playing = false;
}

void AnimationState::Advance(float deltaTime, detail::EventBatch& batch, bool raise) {
    _previousNormalizedTime = _normalizedTime;
    double step = 0;
    // At speed 1, a step of 0.1 s in a 2 s clip is 0.05. The lower bound avoids dividing by a zero
    // length.
    if (_playing) step = static_cast<double>(deltaTime) * _speed / std::max(length(), 1e-4f);
    double previous = _normalizedTime;
    _normalizedTime += step;
    // Children of a mixer follow, also when the time stands still.
    OnTimeChanged();
    if (step == 0 || !raise) return;

    CollectEvents(batch.named);

    float end = endNormalizedTime();
    int crossings = 0;
    if (isLooping()) {
        // Once per round: every end + k (k >= 0) passed in this step.
        if (step > 0) {
            // With end 1, going from 0.9 to 2.1 gives first 0 and last 1, so two crossings.
            // Landing exactly on an end counts now, and the next step starts one round later.
            double first = std::floor(previous - end) + 1;
            double last = std::floor(_normalizedTime - end);
            crossings = static_cast<int>(std::max(0.0, last - std::max(first, 0.0) + 1));
        } else {
            // The mirror case, with rounds k <= 0: with end 0, going from 0.1 to -1.2 gives first
            // 0 and last -1, again two crossings.
            double first = std::ceil(previous - end) - 1;
            double last = std::ceil(_normalizedTime - end);
            crossings = static_cast<int>(std::max(0.0, std::min(first, 0.0) - last + 1));
        }
    } else if (!_endReached && isAtEnd()) {
        crossings = 1;
    }
    // Time runs on past the end, so this flag is what keeps the end from being reported at each
    // later step.
    if (!isLooping() && isAtEnd()) _endReached = true;
    for (int i = 0; i < crossings; ++i) {
        if (_onEnd) batch.ends.push_back(_onEnd);
    }
    // A looping state has no final end; its play completes when it is stopped, restarted or
    // replaced.
    if (crossings > 0 && !isLooping()) batch.completions.push_back(_completion);
}

ClipState::ClipState(ClipPtr clip) : _clip(std::move(clip)) {}

float ClipState::ClipTime(double normalized) const {
    float len = length();
    if (isLooping()) {
        // Also wraps negative time: in a 2 s clip 2.25 gives 0.5 s and -0.25 gives 1.5 s. Without
        // looping, 1.3 stays at 2 s.
        double wrapped = normalized - std::floor(normalized);
        return static_cast<float>(wrapped) * len;
    }
    return static_cast<float>(std::clamp(normalized, 0.0, 1.0)) * len;
}

void ClipState::Resolve(Animator& animator) {
    if (!_clip) return;
    // Binding again is needed when the animator, the clip's content or the animator's bindings
    // have changed.
    if (_boundTo == &animator && _clipVersion == _clip->version() &&
        _bindingVersion == animator.bindingVersion())
        return;
    _boneOfTrack.clear();
    for (const BoneTrack& track : _clip->tracks())
        _boneOfTrack.push_back(animator.BindBone(track.path));
    _boundTo = &animator;
    _clipVersion = _clip->version();
    // Read after the loop, because BindBone may itself change the version and an earlier value
    // would force another round of binding.
    _bindingVersion = animator.bindingVersion();
}

void ClipState::Accumulate(const Animator&, detail::PoseAccumulator& pose, float weight) {
    if (!_clip || weight <= 0) return;
    const auto& tracks = _clip->tracks();
    float t = ClipTime(_normalizedTime);
    for (size_t i = 0; i < tracks.size() && i < _boneOfTrack.size(); ++i) {
        int bone = _boneOfTrack[i];
        if (bone < 0) continue;
        const BoneTrack& track = tracks[i];
        bool root = pose.extractRoot && bone == pose.rootBone;
        if (track.HasPosition()) {
            Vector3 p = track.SamplePosition(t);
            if (root) {
                // In place: the bone keeps the horizontal position it has at the start.
                Vector3 start = track.position.front().value;
                p.x = start.x;
                p.z = start.z;
            }
            pose.AddPosition(bone, p, weight);
        }
        if (track.HasRotation()) {
            Quaternion q = track.SampleRotation(t);
            if (root) {
                // Takes out the turn since the start and keeps the rest: a clip that starts at
                // heading 10 and is now at 40 is turned back by 30. The turn is handed on as root
                // motion below.
                float turned = Yaw(q) - Yaw(track.rotation.front().value);
                q = Quaternion::AngleAxis(-turned, Vector3::up) * q;
            }
            pose.AddRotation(bone, q, weight);
        }
        if (root) {
            // Travel over this step, whole rounds included.
            double from = _previousNormalizedTime;
            double to = _normalizedTime;
            float len = length();
            Vector3 delta;
            float yaw = 0;
            if (isLooping()) {
                // In a 2 s clip moving 1 unit per second, 0.9 to 1.2 samples 1.8 s and 0.4 s, a
                // difference of -1.4; one round adds the lap of 2 and gives the true 0.6.
                double rounds = std::floor(to) - std::floor(from);
                float a = ClipTime(from), b = ClipTime(to);
                if (track.HasPosition()) {
                    Vector3 lap = track.SamplePosition(len) - track.SamplePosition(0);
                    delta =
                        track.SamplePosition(b) - track.SamplePosition(a) + lap * static_cast<float>(rounds);
                }
                if (track.HasRotation()) {
                    float lap =
                        Mathf::DeltaAngle(Yaw(track.SampleRotation(0)), Yaw(track.SampleRotation(len)));
                    yaw = Mathf::DeltaAngle(Yaw(track.SampleRotation(a)), Yaw(track.SampleRotation(b))) +
                          lap * static_cast<float>(rounds);
                }
            } else {
                // Both times are clamped to the clip, so a state past its end adds no more travel.
                float a = ClipTime(from), b = ClipTime(to);
                if (track.HasPosition()) delta = track.SamplePosition(b) - track.SamplePosition(a);
                if (track.HasRotation())
                    yaw = Mathf::DeltaAngle(Yaw(track.SampleRotation(a)), Yaw(track.SampleRotation(b)));
            }
            // Height stays in the pose, where only x and z were held, so passing it on as well
            // would count it twice.
            delta.y = 0;
            pose.AddRootMotion(delta, yaw, weight);
        }
    }
}

void ClipState::AddCurves(const std::vector<std::string>& names, std::vector<float>& values,
                          float weight) const {
    if (!_clip || weight <= 0 || _clip->curves().empty()) return;
    float t = ClipTime(_normalizedTime);
    for (size_t i = 0; i < names.size(); ++i) {
        // A clip without the curve adds nothing; values runs parallel to names.
        if (const AnimationCurve* curve = _clip->FindCurve(names[i]))
            values[i] += curve->Evaluate(t) * weight;
    }
}

void ClipState::MarkBones(std::vector<uint8_t>& animated) const {
    for (int bone : _boneOfTrack) {
        if (bone >= 0 && static_cast<size_t>(bone) < animated.size()) animated[static_cast<size_t>(bone)] = 1;
    }
}

void ClipState::CollectEvents(std::vector<AnimationEvent>& out) const {
    if (!_clip || _clip->events().empty()) return;
    float len = length();
    if (len <= 0) return;
    double from = _previousNormalizedTime;
    double to = _normalizedTime;
    // The starting time belongs to the step and the one reached does not, in both directions, so
    // an event on the border of two steps is raised once. One at time 0 goes out with the first
    // step from 0.
    bool forward = to >= from;
    double lo = forward ? from : to;
    double hi = forward ? to : from;
    if (!isLooping()) {
        for (const AnimationEvent& event : _clip->events()) {
            double at = event.time / len;
            if (forward ? (at >= lo && at < hi) : (at > lo && at <= hi)) out.push_back(event);
        }
        return;
    }
    // Every round touched by the step, in playing order.
    long first = static_cast<long>(std::floor(lo));
    long last = static_cast<long>(std::floor(hi));
    size_t begin = out.size();
    // For an event at 0.5, a step from 0.8 to 2.6 walks rounds 0 to 2 and finds it at 1.5 and 2.5.
    for (long round = first; round <= last; ++round) {
        for (const AnimationEvent& event : _clip->events()) {
            double at = round + event.time / len;
            if (forward ? (at >= lo && at < hi) : (at > lo && at <= hi)) out.push_back(event);
        }
    }
    // Rounds were walked upwards while time ran down. Starting at begin leaves alone the events
    // other states have already put in the shared list.
    if (!forward) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end());
}

} // namespace engine
