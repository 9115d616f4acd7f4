#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/pool/IPoolable.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"

#include <vector>

namespace engine {
class FeedbackPlayer;
class Rigidbody;
} // namespace engine

namespace Korvane {

class Health;
class IRagdollBones;
class RagdollPart;

// Switches a body between its animation and a ragdoll of physical bones: starts the
// ragdoll when the body dies, stops it when the body is reset or has lain still long
// enough, and passes bone damage on to the body's Health. The player's and the bots'
// ragdolls derive from it.
class RagdollController : public Behaviour, public IActivatable, public IDeactivatable, public IPoolable {
public:
    // The body's hit points.
    Ref<Korvane::Health> Health;
    std::vector<Ref<RagdollPart>> _ragdollParts;
    // Leaves the animated hierarchy while ragdolled.
    Ref<Rigidbody> _hips;
    // Decides when the ragdoll has settled.
    Ref<Rigidbody> _mainBody;
    // The parent of the hips while animated.
    Ref<Transform> _root;
    // Played at the bone on each damage that reaches the body.
    Ref<FeedbackPlayer> _damageFeedback;

    // Game time of the last bone damage that reached the controller.
    float LastDamageTime = 0;
    bool IsActive = false;

    Vector3 v3z = Vector3::zero;
    float _ragdollExitTime = 5;

    Event<> OnInitialized;
    // True when the ragdoll started, false when it stopped.
    Event<bool> OnRagdolled;
    // The ragdoll settled by itself (also raised for a dead body, which stays down).
    Event<> OnForcedRagdollEnd;

    // Raise OnActivate / OnDeactivate and set IsActive; the bones are not touched.
    void Activate() override;
    Event<>& OnActivate() override { return _onActivate; }
    void Deactivate() override;
    Event<>& OnDeactivate() override { return _onDeactivate; }

    // The pool takes the body back: the bones come back into play and the ragdoll stops.
    void OnDespawn() override;

    void Start() override;
    void OnDestroy() override;
    // The settle check.
    void Update() override;

    virtual void AttachFromHolder(IRagdollBones& holder);
    // True when this call started the ragdoll.
    virtual bool StartRagdoll();
    // A bone was struck by `body`: every bone takes `velocity`, and so does the striker
    // after the next physics step.
    virtual bool StartRagdoll(Rigidbody* body, const Vector3& velocity);
    // Does nothing while the body is dead.
    virtual void StopRagdoll();
    virtual void ForceDisableRagdoll(bool worldPositionStays);
    virtual void TurnOffIK() {}
    virtual void TurnOnIK() {}

    void ToggleRagdoll();
    // Puts the bones out of play and disables this controller.
    void KillRagdoll();
    // While grabbed the settle timer stands still; grabbing starts the ragdoll.
    void Grab(bool flag);
    void ApplyDamage(int damage, const Vector3& position);
    void UpdateLastDamage();
    // The bones named by an IRagdollBones (the skin's record) under `searchStart`, or every bone under it.
    void AttachParts(GameObject& searchStart);
    void SetZeroSpeed();
    void SetKinematic();
    // Moves every bone to `target` out of play and brings them back a frame later (kinematic).
    Task<> TeleportAsync(Vector3 target);

    const std::vector<Ref<RagdollPart>>& RagdollParts() const { return _ragdollParts; }
    Rigidbody* Hips() const { return _hips.get(); }
    bool isInited() const { return _isInited; }
    bool isGrabbed() const { return _isGrabbed; }

protected:
    // Waits one frame, then initialises every bone and raises OnInitialized.
    Routine InitializeParts();
    Task<> WriteVelocityAfterStep(Ref<Rigidbody> body, Vector3 velocity);
    void SampleMainBody();
    // Bones kinematic, hips back under the root, OnDeactivate and OnRagdolled(false).
    void EndRagdoll(bool worldPositionStays);
    // Takes the hips out of the animated hierarchy, keeping their place in it for a snap back.
    void DetachHips();
    // The bones out of play until the next physics step is past.
    Task<> SitOutTheJump();

    bool _isInited = false;
    bool _isGrabbed = false;
    Vector3 _position = Vector3::zero;
    float _currentRagdollExitTime = 0;
    bool _isWritingToRB = false;
    // Where the hips sat under the root when the ragdoll took them.
    Vector3 _hipsLocalPosition = Vector3::zero;
    Quaternion _hipsLocalRotation = Quaternion::identity;
    bool _hipsPlaceKept = false;
    // Counts the times the bones were put out of play: a return pending from an earlier time
    // is not made.
    int _outOfPlay = 0;

private:
    Event<> _onActivate;
    Event<> _onDeactivate;
    Subscription _onDeath;
    Subscription _onReset;
};

} // namespace Korvane
