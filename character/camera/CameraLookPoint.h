#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/RaycastCommand.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Casts one view ray per frame through a point of the camera's viewport and publishes what
// lies under it for the tools. The ray is a batched command read back one frame later, so
// the published values are always a frame old. It also moves the two aim targets: one
// always follows the view, the other stops following once the view turns too far away
// from the body's facing, so the arms never twist round behind the back.
class CameraLookPoint : public Component {
public:
    static constexpr int kMaxHits = 8;
    // Hits closer than this (the player's own surroundings) are passed over when a farther
    // one exists.
    static constexpr float kMinHitDistance = 3;
    // Where the view point lies when the ray hits nothing.
    static constexpr float kNoHitDistance = 120;
    // Where the locked target drifts to, ahead of the body.
    static constexpr float kLockedTargetDistance = 200;
    // Share of the way the locked target moves each frame.
    static constexpr float kLockedTargetDrift = 0.01f;
    static constexpr float kLookTweenDuration = 0.5f;

    // Scene wiring.
    Ref<Camera> _camera;
    Ref<Transform> _targetObject;
    Ref<Transform> _targetObjectNoLock;
    Ref<RectTransform> _centerMarker;
    Ref<Canvas> _mainCanvas;
    LayerMask _layerMask = LayerMask::Everything();
    Vector3 _lookPointCenterDefault{0.5f, 0.5f, 0};
    Vector3 _lookPointRight{0.5f, 0.5f, 0};
    Vector3 _lookPoint{0.5f, 0.5f, 0};
    // The item picker's open/close signal (an IActivatableDeactivatable).
    Ref<Object> InventoryActivatableDeactivatable;

    // What the view ray found in the last completed frame.
    static inline Static<Vector3> ViewPoint;
    static inline Static<Vector3> ViewPointNormal;
    static inline Static<Ref<Collider>> LookAtCollider;

    static void SetBody(Transform* body, float lockAngle);
    static Transform* Body() { return _body.get().get(); }
    static float LockAngle() { return _lockAngle; }

    void SetLookPoint(float x, float y);
    void SetLookPointRight();
    void ResetLookPoint();

    const Vector3& lookPoint() const { return _lookPoint; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline Static<float> _lockAngle{110.0f};
    static inline Static<Ref<Transform>> _body;

    void TweenLookPoint(const Vector3& target);
    void PlaceMarker();
    float AngleToBody() const;

    NativeArray<RaycastCommand> _commands;
    NativeArray<RaycastHit> _results;
    JobHandle _handle;
    QueryParameters _parameters;
    float _canvasWidth = 0;
    float _canvasHeight = 0;
    Tween _lookTween;
    Subscription _onPickerOpen;
    Subscription _onPickerClose;
};

} // namespace Korvane
