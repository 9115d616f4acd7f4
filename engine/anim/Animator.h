#pragma once

#include "engine/anim/Pose.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AnimationPlayer;
class Transform;

// Writes animated poses onto a skeleton: the bones below its object, bound by path
// (or, when a path is not found, by the bone's name). While disabled, nothing is
// written and the player on its object does not advance with the frame.
//
// Root motion: with applyRootMotion on, the horizontal travel and the turn about the
// up axis of the root-motion bone ("Hips" unless set) are taken out of that bone's
// pose and reported as deltaPosition/deltaRotation (world space) after each
// evaluation. When a component on this object overrides OnAnimatorMove it takes the
// motion (it is called and reads the deltas); otherwise the animator moves its own
// transform by them. With applyRootMotion off the bone moves as keyed.
class Animator final : public Component {
public:
    Animator() = default;

    float speed() const { return _speed; }
    void SetSpeed(float value) { _speed = value; }
    bool applyRootMotion() const { return _applyRootMotion; }
    void SetApplyRootMotion(bool value) { _applyRootMotion = value; }

    // Path below this object, or a bone name.
    void SetRootMotionBone(std::string_view pathOrName);
    Transform* rootMotionBone();
    // The motion of the last evaluation (zero when root motion is off).
    const Vector3& deltaPosition() const { return _deltaPosition; }
    const Quaternion& deltaRotation() const { return _deltaRotation; }
    // Where the body is: the root-motion bone's position (this object's without one).
    Vector3 pivotPosition();

    // Looks every bone up again (after the skeleton changed, e.g. bones were taken out
    // of the hierarchy by a ragdoll and put back). The rest pose of a bone is kept from
    // its first binding.
    void Rebind();

    // Binding table, used by the states.
    int BindBone(std::string_view path);
    int boneCount() const { return static_cast<int>(_bones.size()); }
    Transform* bone(int index) const;
    const std::string& bonePath(int index) const { return _bones[static_cast<size_t>(index)].path; }
    const Vector3& restPosition(int index) const { return _bones[static_cast<size_t>(index)].restPosition; }
    const Quaternion& restRotation(int index) const {
        return _bones[static_cast<size_t>(index)].restRotation;
    }
    uint64_t bindingVersion() const { return _bindingVersion; }
    int rootBoneIndex();

    AnimationPlayer* player() const;

private:
    friend class AnimationPlayer;

    struct Bone {
        std::string path; // the bone's real path below this object
        std::string requested;
        Ref<Transform> transform;
        Vector3 restPosition;
        Quaternion restRotation;
    };

    Transform* Resolve(std::string_view path) const;
    std::string PathOf(const Transform& bone) const;
    // Hands the root motion of the last evaluation on (see above).
    void DeliverRootMotion(const Vector3& localDelta, float yaw);

    float _speed = 1;
    bool _applyRootMotion = false;
    std::string _rootMotionBone = "Hips";
    int _rootBoneIndex = -2; // -2: not looked up yet
    Vector3 _deltaPosition;
    Quaternion _deltaRotation;
    std::vector<Bone> _bones;
    std::unordered_map<std::string, int> _lookup; // requested path -> bone index (-1 missing)
    uint64_t _bindingVersion = 1;

    // Evaluation buffers, kept between evaluations so a frame allocates nothing.
    detail::PoseAccumulator _layerPose;
    std::vector<Vector3> _finalPosition;
    std::vector<Quaternion> _finalRotation;
    std::vector<uint8_t> _animated;
    std::vector<Component*> _takers;
};

} // namespace engine
