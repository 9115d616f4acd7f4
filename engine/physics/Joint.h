#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <limits>
#include <memory>

class btGeneric6DofSpring2Constraint;

namespace engine {

class PhysicsScene;
class Rigidbody;

enum class ConfigurableJointMotion { Locked, Limited, Free };

// A spring-damper that pulls one axis of a joint toward its target:
// force = positionSpring * (target - position) + positionDamper * (targetVelocity - velocity),
// at most maximumForce.
struct JointDrive {
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = std::numeric_limits<float>::max();
};

// Connects the Rigidbody on its own object to connectedBody (or to the world when none).
// The joint frame sits at `anchor` (this body's local space, scaled by its transform)
// with its X axis along `axis` and Y along `secondaryAxis`; the connected frame is where
// that frame is when the joint is first built, so the starting pose is the rest pose.
// Angles are degrees: X = twist about the axis, Y and Z = swing (Y stays below 90).
class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return _connectedBody.get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& anchor() const { return _anchor; }
    void SetAnchor(const Vector3& anchor);
    // Where the joint attaches on the connected body (its local space; world space when
    // there is none). Filled in when the joint is built if autoConfigureConnectedAnchor.
    const Vector3& connectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const Vector3& anchor);
    bool autoConfigureConnectedAnchor() const { return _autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool value);
    const Vector3& axis() const { return _axis; }
    void SetAxis(const Vector3& axis);
    const Vector3& secondaryAxis() const { return _secondaryAxis; }
    void SetSecondaryAxis(const Vector3& axis);
    // The two connected bodies collide with each other only when this is on (off by
    // default).
    bool enableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool value);
    // The joint breaks (and destroys itself) when its constraint force exceeds this.
    float breakForce() const { return _breakForce; }
    void SetBreakForce(float force);

    // True while the joint acts in the simulation.
    bool isBuilt() const { return _constraint != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint();
    // Limits and drives in the 6-axis constraint; called when built and after changes.
    virtual void Configure(btGeneric6DofSpring2Constraint& constraint) = 0;
    // Recomputes drive strengths that depend on the current error (the force caps).
    virtual void UpdateDrives(btGeneric6DofSpring2Constraint&) {}
    void MarkConfigDirty() { _configDirty = true; }
    void OnDestroyCalled() override;

private:
    friend class PhysicsScene;
    bool _doomed = false;

    Ref<Rigidbody> _connectedBody;
    Vector3 _anchor;
    Vector3 _connectedAnchor;
    bool _autoConfigure = true;
    Vector3 _axis{1.0f, 0.0f, 0.0f};
    Vector3 _secondaryAxis{0.0f, 1.0f, 0.0f};
    bool _enableCollision = false;
    float _breakForce = std::numeric_limits<float>::infinity();

    PhysicsScene* _scene = nullptr;
    Ref<Rigidbody> _ownBody;
    std::unique_ptr<btGeneric6DofSpring2Constraint> _constraint;
    Rigidbody* _builtBody = nullptr;
    Rigidbody* _builtConnected = nullptr;
    uint32_t _builtRevision = 0;
    uint32_t _builtConnectedRevision = 0;
    bool _configDirty = true;
    bool _framesDirty = true;
    bool _needsRebuild = false;
    bool _restKnown = false;
    // Rest frames: this body's frame in its transform space, the connected frame in the
    // connected body's transform space (world when none).
    Vector3 _frameBPosition;
    Quaternion _frameBRotation;
    Vector3 _frameAPosition;
    Quaternion _frameARotation;
    int _registryIndex = -1;
    bool _warned = false;
};

// Six axes, each locked, limited or free, with drives toward a target pose.
class ConfigurableJoint : public Joint {
public:
    ConfigurableJoint() = default;

    ConfigurableJointMotion xMotion() const { return _motion[0]; }
    ConfigurableJointMotion yMotion() const { return _motion[1]; }
    ConfigurableJointMotion zMotion() const { return _motion[2]; }
    ConfigurableJointMotion angularXMotion() const { return _motion[3]; }
    ConfigurableJointMotion angularYMotion() const { return _motion[4]; }
    ConfigurableJointMotion angularZMotion() const { return _motion[5]; }
    void SetXMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
    void SetYMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
    void SetZMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
    void SetAngularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
    void SetAngularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
    void SetAngularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }
    // 0..2 linear X, Y, Z; 3..5 angular X, Y, Z.
    void SetMotion(int axis, ConfigurableJointMotion motion);

    // Limited linear axes stay within +-linearLimit (metres) of the rest position.
    float linearLimit() const { return _linearLimit; }
    void SetLinearLimit(float metres);
    float lowAngularXLimit() const { return _lowAngularX; }
    float highAngularXLimit() const { return _highAngularX; }
    void SetAngularXLimits(float low, float high);
    float angularYLimit() const { return _angularY; }
    void SetAngularYLimit(float degrees);
    float angularZLimit() const { return _angularZ; }
    void SetAngularZLimit(float degrees);

    const JointDrive& xDrive() const { return _drive[0]; }
    const JointDrive& yDrive() const { return _drive[1]; }
    const JointDrive& zDrive() const { return _drive[2]; }
    const JointDrive& angularXDrive() const { return _drive[3]; }
    const JointDrive& angularYZDrive() const { return _drive[4]; }
    void SetXDrive(const JointDrive& drive) { SetDrive(0, drive); }
    void SetYDrive(const JointDrive& drive) { SetDrive(1, drive); }
    void SetZDrive(const JointDrive& drive) { SetDrive(2, drive); }
    void SetAngularXDrive(const JointDrive& drive) { SetDrive(3, drive); }
    void SetAngularYZDrive(const JointDrive& drive) { SetDrive(4, drive); }

    // Where the linear drives pull the joint frame, in the connected frame's axes,
    // relative to the rest position.
    const Vector3& targetPosition() const { return _targetPosition; }
    void SetTargetPosition(const Vector3& position);
    const Vector3& targetVelocity() const { return _targetVelocity; }
    void SetTargetVelocity(const Vector3& velocity);
    // The orientation the angular drives pull the joint frame to, relative to the rest
    // orientation.
    const Quaternion& targetRotation() const { return _targetRotation; }
    void SetTargetRotation(const Quaternion& rotation);
    // rad/s about the joint axes.
    const Vector3& targetAngularVelocity() const { return _targetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3& velocity);

protected:
    void Configure(btGeneric6DofSpring2Constraint& constraint) override;
    void UpdateDrives(btGeneric6DofSpring2Constraint& constraint) override;

private:
    void SetDrive(int index, const JointDrive& drive);
    float Equilibrium(int axis) const;
    Vector3 TargetAngles() const;
    ConfigurableJointMotion _motion[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    float _linearLimit = 0.0f;
    float _lowAngularX = 0.0f, _highAngularX = 0.0f, _angularY = 0.0f, _angularZ = 0.0f;
    JointDrive _drive[5];
    Vector3 _targetPosition;
    Vector3 _targetVelocity;
    Quaternion _targetRotation;
    Vector3 _targetAngularVelocity;
};

// A ragdoll joint: the position is locked, twist about the axis stays within
// [lowTwistLimit, highTwistLimit], swing about the secondary axis within +-swing1Limit
// (below 90) and about the third axis within +-swing2Limit.
class CharacterJoint : public Joint {
public:
    CharacterJoint() = default;
    float lowTwistLimit() const { return _lowTwist; }
    float highTwistLimit() const { return _highTwist; }
    void SetTwistLimits(float low, float high);
    float swing1Limit() const { return _swing1; }
    void SetSwing1Limit(float degrees);
    float swing2Limit() const { return _swing2; }
    void SetSwing2Limit(float degrees);

protected:
    void Configure(btGeneric6DofSpring2Constraint& constraint) override;

private:
    float _lowTwist = -20.0f, _highTwist = 70.0f, _swing1 = 40.0f, _swing2 = 40.0f;
};

// Holds the two bodies in their starting relative pose.
class FixedJoint : public Joint {
public:
    FixedJoint() = default;

protected:
    void Configure(btGeneric6DofSpring2Constraint& constraint) override;
};

} // namespace engine
