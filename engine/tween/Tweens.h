#pragma once

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

// How a rotation tween given Euler angles turns.
enum class RotateMode : uint8_t {
    // The shortest way to the target rotation (a full turn is no turn).
    Fast,
    // The Euler angles are interpolated as plain numbers, so 0 -> 720 spins twice.
    FastBeyond360,
};

// How values of each type are blended and offset. Define TweenTraits<T> to tween a new type T.
template <class T>
struct TweenTraits;

template <>
struct TweenTraits<float> {
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static float Add(float a, float b) { return a + b; }
};
template <>
struct TweenTraits<Vector2> {
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return Vector2::LerpUnclamped(a, b, t);
    }
    static Vector2 Add(const Vector2& a, const Vector2& b) { return a + b; }
};
template <>
struct TweenTraits<Vector3> {
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return Vector3::LerpUnclamped(a, b, t);
    }
    static Vector3 Add(const Vector3& a, const Vector3& b) { return a + b; }
};
template <>
struct TweenTraits<Vector4> {
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return Vector4::LerpUnclamped(a, b, t);
    }
    static Vector4 Add(const Vector4& a, const Vector4& b) { return a + b; }
};
template <>
struct TweenTraits<Color> {
    static Color Lerp(const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); }
    static Color Add(const Color& a, const Color& b) { return a + b; }
};
template <>
struct TweenTraits<Quaternion> {
    // Along the shorter arc; overshooting eases turn past the target.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return Quaternion::SlerpUnclamped(a, b, t);
    }
    // Relative: the offset is applied after the start rotation (about the object's own axes).
    static Quaternion Add(const Quaternion& a, const Quaternion& b) { return a * b; }
};

namespace detail {

// A tween of a value read and written through a getter and a setter.
template <class T>
class ValueTween final : public TweenCore {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    ValueTween(Getter getter, Setter setter, const T& end)
        : _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

protected:
    void Begin() override {
        _start = _getter();
        if (relative) _end = TweenTraits<T>::Add(_start, _end);
    }
    void Apply(float e) override { _setter(TweenTraits<T>::Lerp(_start, _end, e)); }
    void ApplyExact(bool atEnd) override { _setter(atEnd ? _end : _start); }

private:
    Getter _getter;
    Setter _setter;
    T _start{};
    T _end;
};

// A rotation given as Euler angles interpolated as numbers (RotateMode::FastBeyond360).
// Absolute: from the current Euler angles to the target ones. Relative: the offset's angles
// grow from 0 and are applied after the start rotation, about the object's own axes.
class EulerTween final : public TweenCore {
public:
    EulerTween(Transform& transform, bool local, const Vector3& end)
        : _transform(&transform), _local(local), _end(end) {}

protected:
    void Begin() override {
        _startRotation = _local ? _transform->localRotation() : _transform->rotation();
        _startEuler = relative ? Vector3::zero : _startRotation.eulerAngles();
    }
    void Apply(float e) override { Write(Vector3::LerpUnclamped(_startEuler, _end, e)); }
    void ApplyExact(bool atEnd) override {
        if (atEnd) {
            Write(_end);
        } else if (relative) {
            Set(_startRotation);
        } else {
            Write(_startEuler);
        }
    }

private:
    void Write(const Vector3& euler) {
        Quaternion turn = Quaternion::Euler(euler);
        Set(relative ? _startRotation * turn : turn);
    }
    void Set(const Quaternion& rotation) {
        if (_local) {
            _transform->SetLocalRotation(rotation);
        } else {
            _transform->SetRotation(rotation);
        }
    }

    Transform* _transform; // safe: the tween is bound to it and dies with it
    bool _local;
    Vector3 _end;
    Vector3 _startEuler;
    Quaternion _startRotation;
};

} // namespace detail

// Starting tweens. Every tween runs on the current world's TweenSystem; a transform
// tween is bound to its transform and dies with it. Starting a tween never kills another
// on the same property: call Tweens::Kill(target) first where only one may run.
class Tweens {
public:
    // Any value with TweenTraits (float, Vector2, Vector3, Vector4, Color, Quaternion), read
    // and written through a getter and a setter. The type comes from `end`:
    //   Tweens::To([&] { return speed; }, [&](float v) { speed = v; }, 10.0f, 0.3f);
    // The getter runs once, when the delay is over; the setter on every advance. Bind the
    // tween with SetTarget to the object the setter writes to, so that it stops with it.
    template <class T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, const T& end, float duration) {
        auto core = std::make_shared<detail::ValueTween<T>>(std::move(getter), std::move(setter), end);
        core->duration = duration;
        return TweenSystem::Current().Add(std::move(core));
    }

    // World position.
    static Tween Move(Transform& transform, const Vector3& end, float duration);
    static Tween LocalMove(Transform& transform, const Vector3& end, float duration);
    // World rotation, along the shorter arc.
    static Tween Rotate(Transform& transform, const Quaternion& end, float duration);
    static Tween Rotate(Transform& transform, const Vector3& eulerEnd, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& transform, const Quaternion& end, float duration);
    static Tween LocalRotate(Transform& transform, const Vector3& eulerEnd, float duration,
                             RotateMode mode = RotateMode::Fast);
    // Local scale.
    static Tween Scale(Transform& transform, const Vector3& end, float duration);
    static Tween Scale(Transform& transform, float end, float duration) {
        return Scale(transform, Vector3(end, end, end), duration);
    }

    // Kills every tween bound to `target`; returns how many were live.
    static int Kill(const Object& target, bool complete = false) {
        return TweenSystem::Current().Kill(target, complete);
    }
    static int KillAll(bool complete = false) { return TweenSystem::Current().KillAll(complete); }
    static bool IsTweening(const Object& target) { return TweenSystem::Current().IsTweening(target); }
    static int ActiveCount() { return TweenSystem::Current().activeCount(); }
};

} // namespace engine
