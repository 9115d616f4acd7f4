/*
 * Turns joint settings into limits, springs and motors on a Bullet six-axis constraint, converting
 * degrees to radians on the way. Setters only store values and raise a flag for the frames, the
 * configuration or a rebuild; none of them touches the constraint. Enabling hands the joint to the
 * physics scene, and disabling or destruction takes it out again. Configure writes the limits,
 * axes 0 to 2 being linear and 3 to 5 angular, plus the drives of a configurable joint.
 * UpdateDrives relies on Configure having run, since it adjusts only the stiffness of springs set
 * up there.
 */
#include "engine/physics/Joint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;
// The middle angle of the joint's angle order must stay short of 90 degrees.
constexpr float kMaxSwing1 = 89.0f;

// Angular limits must arrive in radians. Low and high may come in either order, because Bullet
// reads a low limit above the high one as a free axis.
void SetAxisLimit(btGeneric6DofSpring2Constraint& constraint, int axis, ConfigurableJointMotion motion,
                  float low, float high) {
    switch (motion) {
    case ConfigurableJointMotion::Locked:
        constraint.setLimit(axis, 0.0f, 0.0f);
        break;
    case ConfigurableJointMotion::Limited:
        constraint.setLimit(axis, std::min(low, high), std::max(low, high));
        break;
    case ConfigurableJointMotion::Free:
        // Low above high is how Bullet marks an axis as unlimited.
        constraint.setLimit(axis, 1.0f, -1.0f);
        break;
    }
}

// A limit within 0.0001 degrees of zero locks the axis instead of leaving a range of almost no
// width.
ConfigurableJointMotion MotionForLimit(float degrees) {
    return std::fabs(degrees) < 1e-4f ? ConfigurableJointMotion::Locked : ConfigurableJointMotion::Limited;
}

void ApplyDrive(btGeneric6DofSpring2Constraint& constraint, int axis, const JointDrive& drive, float target,
                float targetVelocity) {
    float k = std::max(0.0f, drive.positionSpring);
    float d = std::max(0.0f, drive.positionDamper);
    // Both are switched off explicitly, so a drive set to zero leaves no spring or motor from an
    // earlier configuration.
    if (k <= 0.0f && d <= 0.0f) {
        constraint.enableSpring(axis, false);
        constraint.enableMotor(axis, false);
        return;
    }
    // With no stiffness and no target velocity the drive is a plain damper, which a spring of
    // stiffness 0 expresses.
    if (k > 0.0f || targetVelocity == 0.0f) {
        // k (x_eq - x) - d v with x_eq = target + (d / k) vt is the drive's
        // k (target - x) + d (vt - v).
        constraint.enableMotor(axis, false);
        constraint.enableSpring(axis, true);
        constraint.setStiffness(axis, k);
        constraint.setDamping(axis, d);
        // For k = 100, d = 10, target 0.5 and velocity 2 the equilibrium is 0.7: at rest on the
        // target the spring pulls with 100 * 0.2 = 20, the same as d * vt. Without stiffness the
        // point has no effect, and 0 avoids dividing by zero.
        constraint.setEquilibriumPoint(axis, k > 0.0f ? target + d / k * targetVelocity : 0.0f);
        return;
    }
    // A pure velocity drive: a motor toward the target velocity, capped by the force.
    constraint.enableSpring(axis, false);
    constraint.enableMotor(axis, true);
    constraint.setTargetVelocity(axis, targetVelocity);
    // The default maximumForce is the largest float, so it reaches Bullet as 1e9.
    constraint.setMaxMotorForce(axis, std::min(drive.maximumForce, 1e9f));
}

} // namespace

Joint::Joint() = default;

Joint::~Joint() {
    if (_scene) _scene->RemoveJoint(*this);
}

void Joint::OnDestroyCalled() {
    if (_scene) _scene->ComponentDoomed(*this);
}

void Joint::OnEnable() {
    gameObject().world().System<PhysicsWorld>().scene().AddJoint(*this);
}

void Joint::OnDisable() {
    if (_scene) _scene->RemoveJoint(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    _framesDirty = true;
}

void Joint::SetAnchor(const Vector3& anchor) {
    _anchor = anchor;
    _framesDirty = true;
}

void Joint::SetConnectedAnchor(const Vector3& anchor) {
    _connectedAnchor = anchor;
    // While the anchor is configured automatically, building the joint fills it in, so a value set
    // here does not call for new frames.
    if (!_autoConfigure) _framesDirty = true;
}

void Joint::SetAutoConfigureConnectedAnchor(bool value) {
    _autoConfigure = value;
    _framesDirty = true;
}

void Joint::SetAxis(const Vector3& axis) {
    _axis = axis;
    _framesDirty = true;
}

void Joint::SetSecondaryAxis(const Vector3& axis) {
    _secondaryAxis = axis;
    _framesDirty = true;
}

void Joint::SetEnableCollision(bool value) {
    // Bullet takes the choice to ignore collisions between linked bodies when a constraint is
    // added to its world, so a change needs a rebuild; an unchanged value must not cause one.
    if (_enableCollision == value) return;
    _enableCollision = value;
    _needsRebuild = true;
}

void Joint::SetBreakForce(float force) {
    // Negative values and NaN both fail the comparison and become 0. The default, infinity, passes
    // and means the joint does not break.
    _breakForce = force > 0.0f ? force : 0.0f;
    MarkConfigDirty();
}

// ---------------------------------------------------------------------------------

void ConfigurableJoint::SetMotion(int axis, ConfigurableJointMotion motion) {
    if (axis < 0 || axis > 5) return;
    _motion[axis] = motion;
    MarkConfigDirty();
}

void ConfigurableJoint::SetLinearLimit(float metres) {
    _linearLimit = std::fabs(metres);
    MarkConfigDirty();
}

void ConfigurableJoint::SetAngularXLimits(float low, float high) {
    // Limits given in reverse order are kept as they are and sorted later in SetAxisLimit.
    _lowAngularX = std::clamp(low, -177.0f, 177.0f);
    _highAngularX = std::clamp(high, -177.0f, 177.0f);
    MarkConfigDirty();
}

void ConfigurableJoint::SetAngularYLimit(float degrees) {
    _angularY = std::clamp(std::fabs(degrees), 0.0f, kMaxSwing1);
    MarkConfigDirty();
}

void ConfigurableJoint::SetAngularZLimit(float degrees) {
    _angularZ = std::clamp(std::fabs(degrees), 0.0f, 177.0f);
    MarkConfigDirty();
}

void ConfigurableJoint::SetDrive(int index, const JointDrive& drive) {
    _drive[index] = drive;
    MarkConfigDirty();
}

void ConfigurableJoint::SetTargetPosition(const Vector3& position) {
    _targetPosition = position;
    MarkConfigDirty();
}

void ConfigurableJoint::SetTargetVelocity(const Vector3& velocity) {
    _targetVelocity = velocity;
    MarkConfigDirty();
}

void ConfigurableJoint::SetTargetRotation(const Quaternion& rotation) {
    _targetRotation = rotation.Normalized();
    MarkConfigDirty();
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3& velocity) {
    _targetAngularVelocity = velocity;
    MarkConfigDirty();
}

// The target goes through the constraint's own Euler conversion, so the angles, in radians, follow
// the same order and signs as the ones it measures.
Vector3 ConfigurableJoint::TargetAngles() const {
    btVector3 angles(0, 0, 0);
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(_targetRotation)), angles);
    return FromBt(angles);
}

// Where the spring of this axis rests, by the formula ApplyDrive uses. UpdateDrives needs it
// because the error that counts is the distance to this shifted point, not to the bare target.
float ConfigurableJoint::Equilibrium(int axis) const {
    // Angular Y and Z share drive 4, so axes 4 and 5 both map to it.
    const JointDrive& drive = _drive[axis < 3 ? axis : (axis == 3 ? 3 : 4)];
    float target = axis < 3 ? _targetPosition[axis] : TargetAngles()[axis - 3];
    float velocity = axis < 3 ? _targetVelocity[axis] : _targetAngularVelocity[axis - 3];
    return drive.positionSpring > 0.0f ? target + drive.positionDamper / drive.positionSpring * velocity
                                       : target;
}

void ConfigurableJoint::Configure(btGeneric6DofSpring2Constraint& constraint) {
    for (int i = 0; i < 3; ++i)
        SetAxisLimit(constraint, i, _motion[i], -_linearLimit, _linearLimit);
    // The constraint measures the twist the other way round from our +X rotation.
    SetAxisLimit(constraint, 3, _motion[3], -_highAngularX * kDeg2Rad, -_lowAngularX * kDeg2Rad);
    // Swing ranges are symmetric, so the direction of measurement makes no difference here.
    SetAxisLimit(constraint, 4, _motion[4], -_angularY * kDeg2Rad, _angularY * kDeg2Rad);
    SetAxisLimit(constraint, 5, _motion[5], -_angularZ * kDeg2Rad, _angularZ * kDeg2Rad);
    Vector3 angles = TargetAngles();
    for (int i = 0; i < 3; ++i)
        ApplyDrive(constraint, i, _drive[i], _targetPosition[i], _targetVelocity[i]);
    ApplyDrive(constraint, 3, _drive[3], angles.x, _targetAngularVelocity.x);
    ApplyDrive(constraint, 4, _drive[4], angles.y, _targetAngularVelocity.y);
    ApplyDrive(constraint, 5, _drive[4], angles.z, _targetAngularVelocity.z);
}

void ConfigurableJoint::UpdateDrives(btGeneric6DofSpring2Constraint& constraint) {
    bool capped = false;
    // Without a capped spring the stiffness from Configure stays right and the work below is
    // skipped. The default maximumForce, about 3.4e38, counts as uncapped.
    for (const JointDrive& drive : _drive)
        capped = capped || (drive.positionSpring > 0.0f && drive.maximumForce < 1e30f);
    if (!capped) return;
    // Springs pull with at most maximumForce: the stiffness is lowered while the error is
    // large.
    constraint.calculateTransforms();
    for (int axis = 0; axis < 6; ++axis) {
        const JointDrive& drive = _drive[axis < 3 ? axis : (axis == 3 ? 3 : 4)];
        if (drive.positionSpring <= 0.0f) continue;
        float current = axis < 3 ? constraint.getRelativePivotPosition(axis) : constraint.getAngle(axis - 3);
        float error = std::fabs(Equilibrium(axis) - current);
        float stiffness = drive.positionSpring;
        // With a spring of 1000, an error of 0.5 and a cap of 100, the pull would be 500, so the
        // stiffness drops to 200 and 200 * 0.5 gives 100. Each call starts from positionSpring
        // again, so full stiffness returns as the error shrinks.
        if (error > 0.0f && stiffness * error > drive.maximumForce) stiffness = drive.maximumForce / error;
        constraint.setStiffness(axis, stiffness);
    }
}

// ---------------------------------------------------------------------------------

void CharacterJoint::SetTwistLimits(float low, float high) {
    _lowTwist = std::clamp(low, -177.0f, 177.0f);
    _highTwist = std::clamp(high, -177.0f, 177.0f);
    MarkConfigDirty();
}

void CharacterJoint::SetSwing1Limit(float degrees) {
    _swing1 = std::clamp(std::fabs(degrees), 0.0f, kMaxSwing1);
    MarkConfigDirty();
}

void CharacterJoint::SetSwing2Limit(float degrees) {
    _swing2 = std::clamp(std::fabs(degrees), 0.0f, 177.0f);
    MarkConfigDirty();
}

void CharacterJoint::Configure(btGeneric6DofSpring2Constraint& constraint) {
    for (int i = 0; i < 3; ++i)
        constraint.setLimit(i, 0.0f, 0.0f);
    ConfigurableJointMotion twist = std::fabs(_highTwist - _lowTwist) < 1e-4f
                                        ? ConfigurableJointMotion::Locked
                                        : ConfigurableJointMotion::Limited;
    // Negating the range swaps its ends: the default -20 to 70 degrees becomes -70 to 20, about
    // -1.222 to 0.349 radians.
    SetAxisLimit(constraint, 3, twist, -_highTwist * kDeg2Rad, -_lowTwist * kDeg2Rad);
    SetAxisLimit(constraint, 4, MotionForLimit(_swing1), -_swing1 * kDeg2Rad, _swing1 * kDeg2Rad);
    SetAxisLimit(constraint, 5, MotionForLimit(_swing2), -_swing2 * kDeg2Rad, _swing2 * kDeg2Rad);
}

void FixedJoint::Configure(btGeneric6DofSpring2Constraint& constraint) {
    // Zero is the rest pose on each axis, so locking all six there holds the starting pose.
    for (int i = 0; i < 6; ++i)
        constraint.setLimit(i, 0.0f, 0.0f);
}

} // namespace engine
