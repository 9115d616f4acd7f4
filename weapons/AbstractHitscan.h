#pragma once

#include "engine/jobs/JobSystem.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/RaycastCommand.h"
#include "engine/physics/Physics.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

// The instant-hit gun: a shot casts one ray from the aim transform and applies damage and
// an impulse to what it hits. The ordinary shot's ray is a batched query of one command,
// scheduled at the shot and applied at the gun's next frame step from where the aim is
// then; the shotgun's fragments are cast at once.
class AbstractHitscan : public AbstractWeapon {
public:
    static constexpr int _hitsLimit = 1;
    // Length of a miss tracer, and of a fragment's ray.
    static constexpr float kMissTracerLength = 100;
    static constexpr float kFragmentRange = 200;
    // Share of the impulse a fragment gives a hit reaction.
    static constexpr float kReactionShare = 0.2f;

    int _damage = 0;
    float _impulse = 0;
    // The muzzle effect, played at the aim pose on every shot.
    Ref<FeedbackPlayer> _onShootFeedback;
    // Started when firing starts (a fire sound) and played when it ends; may be none.
    Ref<FeedbackPlayer> OnHitStartPlayer;
    Ref<FeedbackPlayer> OnHitEndPlayer;
    Ref<Transform> _onShootFeedbackT;

    NativeArray<RaycastCommand> _raycastCommands;
    NativeArray<RaycastHit> _raycastHits;
    JobHandle _jobHandle;
    QueryParameters _raycastParameters;
    bool haveUnprocessedHit = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Applies the pending ray.
    void Update() override;

    // One scheduled ray, along the aim or spread by up to `spread` degrees per axis.
    void Shoot(float spread);
    // `fragments` immediate rays, each spread.
    void ShootFragments(float spread, int fragments);
    // The muzzle part of a shot without a ray.
    void PlayFeedbacks();
    void StartNewRaycast(const Vector3& startPos, const Vector3& targetDirection);

    // The aim forward turned by three angles drawn in [-spread, spread]; a spread of 0
    // draws nothing.
    Vector3 SpreadDirection(float spread) const;
    // Always draws the three angles, even for a spread of 0.
    Vector3 DrawnDirection(float spread) const;

protected:
    void ApplyHit(const RaycastHit& hit, const Vector3& start);
    void ApplyFragmentHit(const RaycastHit& hit, const Vector3& source);
};

} // namespace Korvane
