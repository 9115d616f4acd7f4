#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

namespace engine {
class Transform;
}

// A link visual stretched between two points: it sits at their midpoint, looks from the
// first to the second and scales along the projected axes with their distance.
class SpringConnector : public engine::Component {
public:
    float _defaultLength = 1;
    engine::Ref<engine::Transform> _linkPoint1;
    engine::Ref<engine::Transform> _linkPoint2;
    engine::Vector3 _scalingProjection{0, 1, 0};
    engine::Vector3 _defaultScale{1, 1, 1};
    engine::Ref<engine::Transform> _t;

    void Awake() override;
    void Update() override;

    // The scale for the two points' distance `length`.
    static engine::Vector3 StretchedScale(const engine::Vector3& defaultScale,
                                          const engine::Vector3& projection, float length,
                                          float defaultLength);
};

// The same stretch only (no move, no turn), once each time its action is raised.
class ScaleOnAction : public engine::Component {
public:
    engine::Ref<engine::Object> IAction; // an IAction
    engine::Vector3 _scalingProjection{0, 1, 0};
    engine::Ref<engine::Transform> _linkPoint1;
    engine::Ref<engine::Transform> _linkPoint2;
    float _defaultLength = 1;
    engine::Vector3 _defaultScale{1, 1, 1};
    engine::Ref<engine::Transform> _t;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Activate();

private:
    engine::Subscription _onInvoke;
};
