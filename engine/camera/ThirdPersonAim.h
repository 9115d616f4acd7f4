#pragma once

#include "engine/camera/CameraStage.h"

#include <functional>
#include <string>

namespace engine {

// Aim stage of an over-the-shoulder camera: the camera keeps the follow target's
// rotation, and the aim point is where the target's forward ray meets the world (or
// aimDistance ahead). With noise cancellation, after the noise stage shook the camera
// it is turned back so that the aim point stays where it was on screen.
class ThirdPersonAim : public CameraStage {
public:
    using AimQuery = std::function<bool(const Vector3& origin, const Vector3& direction, float maxDistance,
                                        int layerMask, const std::string& ignoreTag, Vector3& hitPoint)>;
    static void SetDefaultAimQuery(AimQuery query);

    bool noiseCancellation = true;
    int aimCollisionFilter = -1;
    std::string ignoreTag;
    float aimDistance = 200;
    AimQuery aimQuery;

    const Vector3& aimTarget() const { return _aimTarget; }

    CameraStageKind stage() const override { return CameraStageKind::Aim; }
    void MutateCameraState(CameraState& state, float deltaTime) override;
    void PostPipeline(CameraState& state, float deltaTime) override;

private:
    Vector3 _aimTarget;
    bool _hasTarget = false;
};

} // namespace engine
