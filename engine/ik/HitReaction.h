#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "engine/ik/BipedIK.h"

#include <vector>

namespace engine {

// A flinch when a body part is hit: each hit point names the collider it listens to
// and the effectors and bones it moves. A hit drives, over the curves' time, an offset
// of the linked effectors along the force (offsetCurve, metres) and a turn of the linked
// bones away from the hit (angleCurve, degrees). A new hit on a point restarts it.
// Effector offsets go into the biped solver before it solves; bone turns after it.
class HitReaction : public Component {
public:
    struct EffectorLink {
        BipedEffector effector;
        float weight = 1;
    };
    struct BoneLink {
        Ref<Transform> bone;
        float weight = 1;
    };
    struct HitPoint {
        Ref<Component> collider;
        std::vector<EffectorLink> effectorLinks;
        std::vector<BoneLink> boneLinks;
        AnimationCurve offsetCurve =
            AnimationCurve({Keyframe(0, 0, 0, 4), Keyframe(0.1f, 0.15f), Keyframe(0.4f, 0)});
        AnimationCurve angleCurve =
            AnimationCurve({Keyframe(0, 0, 0, 200), Keyframe(0.1f, 12), Keyframe(0.4f, 0)});

        // While a reaction plays.
        float length() const;
    };

    std::vector<HitPoint> hitPoints;
    float weight = 1;

    void SetIK(BipedIK* ik);
    BipedIK* ik() const { return _ik.get(); }

    // A hit on `collider` with `force` (only the direction and the size relative to
    // `forceForFullReaction` matter) at `point`. Unknown colliders are ignored.
    void Hit(const Component& collider, const Vector3& force, const Vector3& point);
    float forceForFullReaction = 1;
    bool inProgress() const;
    // This component is the only user of its full-body IK: the IK is switched on by each hit
    // and off again by a check 1 s (scaled time) after start or after a hit, when that
    // check finds the last hit more than 1 s old. A hit during a pending check schedules none.
    bool onlyIKUser = false;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    struct Active {
        size_t point;
        float startTime;
        Vector3 direction;
        float strength;
        Vector3 hitPoint;
    };
    void AddOffsets();
    void TurnBones();

    Ref<BipedIK> _ik;
    Subscription _preSolve, _postSolve;
    std::vector<Active> _active;
    float _ikEndTime = 0;
    float _checkAt = 0;
    bool _checkPending = false;
};

} // namespace engine
