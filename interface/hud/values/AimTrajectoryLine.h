#pragma once

#include "engine/async/Behaviour.h"

namespace engine {
class LineRenderer;
class TrajectoryPredictor;
} // namespace engine

namespace Korvane {

class WeaponAnimationSystem;

// The predicted path of a throw, drawn while the player aims: every step of every predicted
// path as one line, and a marker where it ends.
class AimTrajectoryLine : public engine::Behaviour {
public:
    engine::Ref<engine::TrajectoryPredictor> trajectoryPredictor;
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<WeaponAnimationSystem> _weaponAnimationSystem;
    // Shown at the end of the path for the frames that have one.
    engine::Ref<engine::GameObject> _endMarker;

    // Asks the predictor for the path now, while the line is on and the player aims.
    void ManualUpdate();

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Aiming() const;
    void ShowMarker(bool shown);
};

} // namespace Korvane
