/*
 * Stretches link visuals by the distance between two points, measured against a default length.
 * Awake stores the scale that axes outside the projection keep. SpringConnector follows its points
 * every frame, while ScaleOnAction recomputes only when its action is raised, and both share
 * StretchedScale.
 */
#include "world/traps/SpringConnector.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "world/triggers/IAction.h"

using namespace engine;

// A projection of 0 keeps an axis at its default, and 1 replaces it with length / defaultLength.
// With scale (2, 2, 2), projection (0, 1, 0), length 3 and default length 2, the result is (2,
// 1.5, 2). A zero default length counts as ratio 1.
Vector3 SpringConnector::StretchedScale(const Vector3& defaultScale, const Vector3& projection, float length,
                                        float defaultLength) {
    const float k = defaultLength != 0 ? length / defaultLength : 1;
    return Vector3(defaultScale.x * (1 - projection.x) + projection.x * k,
                   defaultScale.y * (1 - projection.y) + projection.y * k,
                   defaultScale.z * (1 - projection.z) + projection.z * k);
}

void SpringConnector::Awake() {
    _t = Ref<Transform>(&transform());
    _defaultScale = transform().localScale();
}

void SpringConnector::Update() {
    if (!_linkPoint1 || !_linkPoint2) return;
    const Vector3 p1 = _linkPoint1->position(), p2 = _linkPoint2->position();
    transform().SetPosition((p1 + p2) * 0.5f);
    transform().SetRotation(Quaternion::LookRotation(p2 - p1));
    transform().SetLocalScale(
        StretchedScale(_defaultScale, _scalingProjection, (p2 - p1).Magnitude(), _defaultLength));
}

void ScaleOnAction::Awake() {
    _t = Ref<Transform>(&transform());
    _defaultScale = transform().localScale();
}

void ScaleOnAction::OnEnable() {
    // The member IAction hides the type of that name here, hence the leading ::.
    auto* action = dynamic_cast<::IAction*>(IAction.get());
    if (!action) return;
    Event<>& event = action->OnInvoke();
    _onInvoke = Subscription(event, event.Add(this, [this] { Activate(); }), IAction.get());
}

void ScaleOnAction::OnDisable() {
    _onInvoke.Reset();
}

void ScaleOnAction::Activate() {
    if (!_linkPoint1 || !_linkPoint2) return;
    const float length = (_linkPoint2->position() - _linkPoint1->position()).Magnitude();
    transform().SetLocalScale(
        SpringConnector::StretchedScale(_defaultScale, _scalingProjection, length, _defaultLength));
}
