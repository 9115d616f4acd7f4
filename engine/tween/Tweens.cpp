/*
 * Builds the transform tweens from two kinds of state: a getter and setter pair passed through
 * Bound, or an EulerTween for turns counted in plain degrees. Both register with the current
 * TweenSystem and are then bound to the transform, which their raw pointers rely on. The start
 * value is read when the tween begins, not here, so a delayed tween leaves from wherever the
 * transform is by then.
 */
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

// Transform tweens capture the transform itself: the tween is bound to it, so the setter
// never runs once its Ref reads null.
template <class T>
Tween Bound(Transform& transform, std::function<T()> getter, std::function<void(T)> setter, const T& end,
            float duration) {
    // Binding after To is in time, because adding a tween does not advance it.
    return Tweens::To<T>(std::move(getter), std::move(setter), end, duration).SetTarget(transform);
}

Tween Euler(Transform& transform, bool local, const Vector3& end, float duration) {
    auto core = std::make_shared<detail::EulerTween>(transform, local, end);
    // Left at 0, the tween would jump to its end on its first advance.
    core->duration = duration;
    return TweenSystem::Current().Add(std::move(core)).SetTarget(transform);
}

} // namespace

Tween Tweens::Move(Transform& transform, const Vector3& end, float duration) {
    // The lambdas outlive this call, so they keep the transform's address by value.
    Transform* t = &transform;
    return Bound<Vector3>(
        transform, [t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, end, duration);
}

Tween Tweens::LocalMove(Transform& transform, const Vector3& end, float duration) {
    Transform* t = &transform;
    return Bound<Vector3>(
        transform, [t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, end,
        duration);
}

Tween Tweens::Rotate(Transform& transform, const Quaternion& end, float duration) {
    Transform* t = &transform;
    return Bound<Quaternion>(
        transform, [t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end, duration);
}

Tween Tweens::Rotate(Transform& transform, const Vector3& eulerEnd, float duration, RotateMode mode) {
    // As a quaternion, an end of (0, 720, 0) equals no rotation, so from identity the other path
    // would not turn at all. Here y runs through all 720 degrees.
    if (mode == RotateMode::FastBeyond360) return Euler(transform, false, eulerEnd, duration);
    return Rotate(transform, Quaternion::Euler(eulerEnd), duration);
}

Tween Tweens::LocalRotate(Transform& transform, const Quaternion& end, float duration) {
    Transform* t = &transform;
    return Bound<Quaternion>(
        transform, [t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, end,
        duration);
}

Tween Tweens::LocalRotate(Transform& transform, const Vector3& eulerEnd, float duration, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360) return Euler(transform, true, eulerEnd, duration);
    return LocalRotate(transform, Quaternion::Euler(eulerEnd), duration);
}

Tween Tweens::Scale(Transform& transform, const Vector3& end, float duration) {
    Transform* t = &transform;
    return Bound<Vector3>(
        transform, [t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end, duration);
}

} // namespace engine
