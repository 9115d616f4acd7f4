/*
 * Runs a one-frame pipeline in Update: finish the previous ray job, publish its result, move the
 * two targets, then schedule the next ray. The ray passes through _lookPoint, which the tween
 * shifts while the item picker is open, so the aim and the on-screen marker move together. The
 * body and its lock angle are static and set from outside through SetBody; they decide whether the
 * locked target follows the view or drifts ahead of the body.
 */
#include "character/camera/CameraLookPoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "foundation/objects/Signals.h"

namespace Korvane {

void CameraLookPoint::SetBody(Transform* body, float lockAngle) {
    _body = Ref<Transform>(body);
    _lockAngle = lockAngle;
}

void CameraLookPoint::Awake() {
    _commands = NativeArray<RaycastCommand>(1, Allocator::Persistent);
    _results = NativeArray<RaycastHit>(kMaxHits, Allocator::Persistent);
    _parameters.layerMask = _layerMask.value;
    _parameters.hitTriggers = QueryTriggerInteraction::Ignore;
    // The canvas size is read once here, so the marker placement keeps using this size if the
    // canvas is resized later.
    if (Canvas* canvas = _mainCanvas.get()) {
        Rect rect = canvas->rectTransform().rect();
        _canvasWidth = rect.width;
        _canvasHeight = rect.height;
    }
}

void CameraLookPoint::OnEnable() {
    auto* picker = dynamic_cast<IActivatableDeactivatable*>(InventoryActivatableDeactivatable.get());
    if (!picker) return;
    Object* host = InventoryActivatableDeactivatable.get();
    _onPickerOpen =
        Subscription(picker->OnActivate(), picker->OnActivate().Add([this] { SetLookPointRight(); }), host);
    _onPickerClose =
        Subscription(picker->OnDeactivate(), picker->OnDeactivate().Add([this] { ResetLookPoint(); }), host);
}

void CameraLookPoint::OnDisable() {
    _onPickerOpen.Reset();
    _onPickerClose.Reset();
}

void CameraLookPoint::SetLookPoint(float x, float y) {
    TweenLookPoint(Vector3(x, y, 0));
}
void CameraLookPoint::SetLookPointRight() {
    TweenLookPoint(_lookPointRight);
}
void CameraLookPoint::ResetLookPoint() {
    TweenLookPoint(_lookPointCenterDefault);
}

void CameraLookPoint::TweenLookPoint(const Vector3& target) {
    // The latest request wins; an older tween would only fight it until it ends.
    _lookTween.Kill();
    _lookTween = Tweens::To([this] { return _lookPoint; },
                            [this](Vector3 value) {
                                _lookPoint = value;
                                PlaceMarker();
                            },
                            target, kLookTweenDuration)
                     .SetEase(Ease::InOutQuad)
                     .SetTarget(*this);
}

// Converts viewport coordinates, where 0.5 is the middle, into an offset from the canvas centre.
// On a canvas 1000 wide, x = 0.75 gives (0.75 - 0.5) * 1000 = 250.
void CameraLookPoint::PlaceMarker() {
    if (RectTransform* marker = _centerMarker.get())
        marker->SetAnchoredPosition(
            Vector2((_lookPoint.x - 0.5f) * _canvasWidth, (_lookPoint.y - 0.5f) * _canvasHeight));
}

// Without a body the angle is 0, which counts as facing the same way.
float CameraLookPoint::AngleToBody() const {
    Transform* body = Body();
    if (!body) return 0;
    Quaternion own = transform().rotation();
    Quaternion facing = body->rotation();
    if (own == facing) return 0;
    return Quaternion::Angle(own, facing);
}

void CameraLookPoint::Update() {
    // The job writes into _results, so it has to be finished before the buffer is read and before
    // the next cast reuses it.
    _handle.Complete();
    if (!_results.IsCreated()) return;

    float angle = AngleToBody();
    const RaycastHit* chosen = nullptr;
    if (_results[0].collider) {
        chosen = &_results[0];
        const RaycastHit* farEnough = nullptr;
        // Filled entries come first, so an empty collider ends the list. The nearest hit at or
        // beyond the minimum distance wins: for 1.2, 7 and 5 it is the one at 5. If all are
        // closer, the first entry stays chosen.
        for (int i = 0; i < kMaxHits && _results[i].collider; ++i) {
            const RaycastHit& hit = _results[i];
            if (hit.distance >= kMinHitDistance && (!farEnough || hit.distance < farEnough->distance))
                farEnough = &hit;
        }
        if (farEnough) chosen = farEnough;
        LookAtCollider = chosen->collider;
        ViewPoint = chosen->point;
        ViewPointNormal = chosen->normal;
    } else {
        Transform& own = transform();
        ViewPoint = own.position() + own.forward() * kNoHitDistance;
        ViewPointNormal = Vector3::zero;
        LookAtCollider = Ref<Collider>();
    }
    Vector3 target = chosen ? chosen->point : ViewPoint.get();

    if (Transform* locked = _targetObject.get()) {
        Transform* body = Body();
        if (body && angle > _lockAngle) {
            Vector3 ahead = body->position() + body->forward() * kLockedTargetDistance;
            // Covers a hundredth of the remaining gap each frame: a gap of 100 shrinks to 99, then
            // to 98.01. The drift eases out and depends on the frame rate.
            locked->SetPosition(Vector3::Lerp(locked->position(), ahead, kLockedTargetDrift));
        } else {
            locked->SetPosition(target);
        }
    }
    if (Transform* free = _targetObjectNoLock.get()) free->SetPosition(target);

    Camera* camera = _camera.get();
    // With no camera no new cast is scheduled, and the next frame reads the same results again.
    if (!camera) return;
    Ray ray = camera->ViewportPointToRay(_lookPoint);
    _commands[0] = RaycastCommand(ray.origin, ray.direction, _parameters, Physics::kInfinity);
    _handle = RaycastCommand::ScheduleBatch(_commands, _results, 1, kMaxHits);
}

void CameraLookPoint::OnDestroy() {
    // The arrays may still be in use by the running job, so it must end before they are released.
    _handle.Complete();
    _commands.Dispose();
    _results.Dispose();
}

} // namespace Korvane
