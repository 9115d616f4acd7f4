#pragma once

#include "engine/anim/AnimatedFloat.h"
#include "engine/anim/AvatarMask.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Task.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
class FeedbackPlayer;
class ParticleSystem;
class Rigidbody;
} // namespace engine

namespace Korvane {

class WeaponAnimationSystem;

// The default item of the hands. Holding Hit while looking at a rigid body picks it up:
// after a short grab the body turns kinematic, moves to the grabbed-object layer, is
// outlined, shrinks (unless it is a ragdoll) and is carried in front of the aim. The next
// press and release throws it at the aim point; an interruption drops it with the
// velocity it was carried at. A ragdoll bone carries its whole ragdoll.
class GrabHand : public AbstractWeapon {
public:
    // The layer a carried body is moved to, and the play-area layer it is never taken from.
    static constexpr int kGrabbedLayer = 1;
    static constexpr int kPlayAreaLayer = 4;
    static constexpr float kCarriedScale = 0.2f;
    static constexpr float kLinkLerp = 0.4f;
    static constexpr float kFullLinkDistance = 0.1f;

    // Throw velocity per metre of aim-to-target distance.
    float _forceLimit = 1;
    bool _isReadyToThrow = false;
    std::string _grabText;
    std::string _throwText;
    AvatarMaskPtr _grabThrowMask;
    AvatarMaskPtr _holdMask;
    ClipTransition _grabStartClip;
    int _grabDelayMs = 0;
    ClipTransition _grabLoopClip;
    ClipTransition _throwClip;
    Ref<FeedbackPlayer> _grabFeedback;
    Ref<FeedbackPlayer> _throwFeedback;
    Ref<::Korvane::WeaponAnimationSystem> _weaponAnimationSystem;
    Vector3 _deltaPos = Vector3::zero;
    float _lastDt = 0;
    Quaternion _relativeRotation = Quaternion::identity;
    Vector3 _targetLocalOffset = Vector3::zero;
    AnimatedFloat _AimWeight;
    AnimatedFloat _AimSpineWeight;
    std::vector<Ref<Collider>> _linkedColliders;
    std::vector<Ref<Rigidbody>> _linkedBodies;
    Ref<Rigidbody> _linkedRB;
    Ref<Transform> _linkedT;
    int _oldRBLayer = 0;
    bool _linkSearch = false;
    bool _isFullLinked = false;
    // Stopped at every release of Hit.
    std::vector<Ref<ParticleSystem>> Effects;

    void HitStart() override;
    void HitIterrupt() override;
    void HitEnd() override;
    void Setup(CharacterWeaponController& controller) override;
    // Put away while holding: the body is dropped at once, so it is not left kinematic,
    // shrunk and outlined.
    void Deselect() override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

    Task<> Grab(Ref<Rigidbody> rb, Vector3 pos);
    Task<> Throw(bool shouldThrow);

    bool isGrabbing() const { return _grabbing; }
    bool isHolding() const { return static_cast<bool>(_linkedRB); }

private:
    // Layers to give back once the thrown body is clear of the hand.
    struct PendingRestore {
        Ref<Rigidbody> body;
        std::vector<Ref<Collider>> colliders;
        int layer = 0;
        bool active = false;
    };
    // Lets the held body go with `velocity` (a throw or a drop); what the layer restore needs
    // is left in `_restore`.
    void Release(const Vector3& velocity);
    void RestoreLayers();
    void Carry();
    void Search();
    // The held body was destroyed under the hand.
    void ForgetLostBody();
    void Caption(const std::string& text);
    Vector3 CarryVelocity() const;

    Ref<Transform> _t;
    bool _grabbing = false;
    bool _holding = false;
    PendingRestore _restore;
};

} // namespace Korvane
