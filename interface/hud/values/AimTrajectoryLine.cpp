/*
 * Draws a predicted trajectory as a single line while the weapon animation system reports aiming.
 * ManualUpdate makes the predictor compute, and Update copies whatever paths the predictor holds
 * into the line renderer and moves the end marker to the last point. Update does not ask for a
 * prediction itself, so the line is as fresh as the latest Predict call.
 */
#include "interface/hud/values/AimTrajectoryLine.h"

#include "character/animation/WeaponAnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trajectory.h"
#include "engine/render/LineRenderer.h"

#include <vector>

using namespace engine;

namespace Korvane {

void AimTrajectoryLine::Awake() {
    if (!lineRenderer) lineRenderer = Ref<LineRenderer>(gameObject().GetComponent<LineRenderer>());
    if (!trajectoryPredictor)
        trajectoryPredictor = Ref<TrajectoryPredictor>(gameObject().GetComponent<TrajectoryPredictor>());
    if (LineRenderer* line = lineRenderer.get()) {
        line->SetPositionCount(0);
        // The steps are passed on as world positions, so the line must not be moved again by its
        // own transform.
        line->SetUseWorldSpace(true);
        line->SetEnabled(true);
    }
}

bool AimTrajectoryLine::Aiming() const {
    const WeaponAnimationSystem* aim = _weaponAnimationSystem.get();
    return aim && aim->IsAimOn;
}

void AimTrajectoryLine::ManualUpdate() {
    if (isActiveAndEnabled() && Aiming() && trajectoryPredictor) trajectoryPredictor->Predict();
}

void AimTrajectoryLine::Update() {
    LineRenderer* line = lineRenderer.get();
    if (!line) return;
    if (!Aiming()) {
        // Emptying the line hides it while the renderer stays enabled; the next aim only has to
        // supply points.
        line->SetPositionCount(0);
        ShowMarker(false);
        return;
    }
    const TrajectoryPredictor* predictor = trajectoryPredictor.get();
    if (!predictor || !predictor->HasPaths()) return; // keeps what it drew last
    std::vector<Vector3> points;
    for (const TrajectoryPath& path : predictor->paths())
        for (const TrajectoryStep& step : path.steps)
            points.push_back(step.position);
    // Taken before the points are moved into the line below. Paths without steps clear the line
    // and hide the marker.
    const bool hasEnd = !points.empty();
    if (hasEnd && _endMarker)
        _endMarker->transform().SetPositionAndRotation(points.back(), Quaternion::identity);
    ShowMarker(hasEnd);
    line->SetPositions(std::move(points));
}

void AimTrajectoryLine::OnEnable() {
    if (lineRenderer) lineRenderer->SetEnabled(true);
}

void AimTrajectoryLine::OnDisable() {
    if (LineRenderer* line = lineRenderer.get()) {
        line->SetPositionCount(0);
        line->SetEnabled(false);
    }
    ShowMarker(false);
}

void AimTrajectoryLine::ShowMarker(bool shown) {
    // Update calls this every frame, so the marker is switched only when its state differs.
    if (GameObject* marker = _endMarker.get(); marker && marker->activeSelf() != shown)
        marker->SetActive(shown);
}

} // namespace Korvane
