#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

btQuaternion AxisBasis(const Vector3& axis, const Vector3& secondary) {
    btVector3 x = ToBt(axis);
    if (x.length2() < 1e-10f) x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 y = ToBt(secondary);
    btVector3 z = x.cross(y);
    if (z.length2() < 1e-10f) {
        y = std::fabs(x.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(0, 0, 1);
        z = x.cross(y);
    }
    z.normalize();
    y = z.cross(x);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btQuaternion q;
    basis.getRotation(q);
    return q;
}

// The middle angle of the rotation order cannot pass 90 degrees and its neighbours turn
// about nearly the same axis as it nears that, so limits there fight each other. The axis
// with the narrowest range goes in the middle.
void ChooseRotationOrder(btGeneric6DofSpring2Constraint& constraint) {
    btVector3 lower, upper;
    constraint.getAngularLowerLimit(lower);
    constraint.getAngularUpperLimit(upper);
    float range[3];
    for (int i = 0; i < 3; ++i)
        range[i] = lower[i] > upper[i] ? SIMD_INFINITY : upper[i] - lower[i];
    int middle = 1;
    if (range[0] < range[middle]) middle = 0;
    if (range[2] < range[middle]) middle = 2;
    static const RotateOrder kOrders[3] = {RO_YXZ, RO_XYZ, RO_XZY};
    constraint.setRotationOrder(kOrders[middle]);
}

// Solver passes over joint rows (contacts get the world's 10). A ragdoll's chain of 10
// joints holds together as well at 14 as at 20 (its joints open by the same few mm in a
// falling pile, at most 3 cm while it lands), and a pile of them settles no later.
constexpr int kJointSolverPasses = 14;

// How close (radians) an angular limit must be, beyond twice what the joint turns in a
// step at its current speed, for the solver to hold it.
constexpr float kLimitReach = 0.1f;

// The joint's constraint. A limited angular axis always hands the solver a row for each of
// its two bounds, even when the joint is nowhere near them; those rows do nothing then
// but cost their passes, and in a ragdoll with wide shoulders, hips and twists they are
// most of its rows. An axis leaves out its bounds while neither can be reached this step
// (see kLimitReach).
class JointConstraint final : public btGeneric6DofSpring2Constraint {
public:
    using btGeneric6DofSpring2Constraint::btGeneric6DofSpring2Constraint;

    void SetStep(float dt) { _step = dt; }

    void getInfo1(btConstraintInfo1* info) override {
        btGeneric6DofSpring2Constraint::getInfo1(info);
        const btVector3 relative =
            getRigidBodyA().getAngularVelocity() - getRigidBodyB().getAngularVelocity();
        for (int i = 0; i < 3; ++i) {
            btRotationalLimitMotor2& limit = m_angularLimits[i];
            if (limit.m_currentLimit != 4 || limit.m_enableMotor || limit.m_enableSpring) continue;
            const float reach = kLimitReach + 2.0f * std::fabs(relative.dot(getAxis(i))) * _step;
            // The error is the angle past each bound: positive above the low one, negative
            // below the high one.
            if (limit.m_currentLimitError > reach && limit.m_currentLimitErrorHi < -reach) {
                limit.m_currentLimit = 0;
                info->m_numConstraintRows -= 2;
            }
        }
    }

private:
    float _step = 1.0f / 50.0f;
};

} // namespace

// ---------------------------------------------------------------------------------
// Joints

void PhysicsScene::AddJoint(Joint& joint) {
    if (joint._scene) return;
    joint._scene = this;
    joint._registryIndex = static_cast<int>(_joints.size());
    _joints.push_back(&joint);
}

void PhysicsScene::RemoveJoint(Joint& joint) {
    if (joint._scene != this) return;
    if (joint._doomed) {
        std::erase(_doomedJoints, &joint);
        joint._doomed = false;
    }
    DestroyJointConstraint(joint);
    RemoveFromRegistry(_joints, joint);
    joint._scene = nullptr;
}

void PhysicsScene::DestroyJointConstraint(Joint& joint) {
    if (!joint._constraint) return;
    _dynamics->removeConstraint(joint._constraint.get());
    joint._constraint.reset();
    for (Rigidbody* body : {joint._builtBody, joint._builtConnected}) {
        if (!body || body->_scene != this) continue;
        ApplyRestSettings(*body);
        if (!body->_isKinematic) body->_rb->activate(true);
    }
    joint._builtBody = nullptr;
    joint._builtConnected = nullptr;
}

void PhysicsScene::DetachJointsOf(Rigidbody& body) {
    for (Joint* joint : _joints) {
        if (joint->_builtBody == &body || joint->_builtConnected == &body) DestroyJointConstraint(*joint);
    }
}

void PhysicsScene::BuildJoint(Joint& joint, Rigidbody& self, Rigidbody* other, float dt) {
    Transform& selfTransform = self.transform();
    btTransform selfPose = ToBt(selfTransform.position(), selfTransform.rotation());
    btTransform otherPose = other ? ToBt(other->transform().position(), other->transform().rotation())
                                  : btTransform::getIdentity();
    if (!joint._restKnown) {
        Vector3 scale = selfTransform.lossyScale();
        joint._frameBPosition = Vector3::Scale(joint._anchor, scale);
        joint._frameBRotation = FromBt(AxisBasis(joint._axis, joint._secondaryAxis));
        btTransform frameWorld = selfPose * ToBt(joint._frameBPosition, joint._frameBRotation);
        btTransform frameA = otherPose.inverse() * frameWorld;
        Vector3 otherScale = other ? other->transform().lossyScale() : Vector3::one;
        auto divide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        if (joint._autoConfigure) {
            Vector3 local = FromBt(frameA.getOrigin());
            joint._connectedAnchor = Vector3(divide(local.x, otherScale.x), divide(local.y, otherScale.y),
                                             divide(local.z, otherScale.z));
        } else {
            frameA.setOrigin(ToBt(Vector3::Scale(joint._connectedAnchor, otherScale)));
        }
        joint._frameAPosition = FromBt(frameA.getOrigin());
        joint._frameARotation = FromBt(frameA.getRotation());
        joint._restKnown = true;
    }
    btTransform inB = self._object->massFrameInv * ToBt(joint._frameBPosition, joint._frameBRotation);
    btTransform inA = (other ? other->_object->massFrameInv : btTransform::getIdentity()) *
                      ToBt(joint._frameAPosition, joint._frameARotation);
    btRigidBody& rbA = other ? *other->_rb : btTypedConstraint::getFixedBody();
    auto constraint = std::make_unique<JointConstraint>(rbA, *self._rb, inA, inB, RO_XYZ);
    constraint->SetStep(dt);
    joint._constraint = std::move(constraint);
    if (std::isfinite(joint._breakForce))
        joint._constraint->setBreakingImpulseThreshold(joint._breakForce * dt);
    joint.Configure(*joint._constraint);
    ChooseRotationOrder(*joint._constraint);
    joint._configDirty = false;
    // Firm limits: chains of joints (ragdolls) would otherwise sag through them under load.
    for (int axis = 0; axis < 6; ++axis)
        joint._constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
    joint._constraint->setOverrideNumSolverIterations(kJointSolverPasses);
    _dynamics->addConstraint(joint._constraint.get(), !joint._enableCollision);
    ApplyRestSettings(self);
    if (other) ApplyRestSettings(*other);
    joint._builtBody = &self;
    joint._builtConnected = other;
    joint._builtRevision = self._massRevision;
    joint._builtConnectedRevision = other ? other->_massRevision : 0;
    if (!self._isKinematic) self._rb->activate(true);
    if (other && !other->_isKinematic) other->_rb->activate(true);
}

void PhysicsScene::UpdateJoints(float dt) {
    for (Joint* joint : _joints) {
        Rigidbody* self = joint->_ownBody.get();
        if (!self || self->_scene != this) {
            self = joint->GetComponent<Rigidbody>();
            joint->_ownBody = self;
        }
        Rigidbody* other = joint->_connectedBody.get();
        bool ready = self && self->_scene == this && other != self && (!other || other->_scene == this);
        if (!ready) {
            DestroyJointConstraint(*joint);
            if (!self && !joint->_warned) {
                joint->_warned = true;
                Log::Warning(fmt::format("Joint on '{}' needs a Rigidbody on the same object",
                                         joint->gameObject().name()));
            }
            continue;
        }
        if (joint->_constraint && (joint->_builtBody != self || joint->_builtConnected != other))
            DestroyJointConstraint(*joint);
        if (joint->_framesDirty) {
            DestroyJointConstraint(*joint);
            joint->_restKnown = false;
        } else if (joint->_needsRebuild) {
            DestroyJointConstraint(*joint);
        }
        joint->_framesDirty = false;
        joint->_needsRebuild = false;
        if (!joint->_constraint) {
            BuildJoint(*joint, *self, other, dt);
        } else if (joint->_builtRevision != self->_massRevision ||
                   (other && joint->_builtConnectedRevision != other->_massRevision)) {
            btTransform inB =
                self->_object->massFrameInv * ToBt(joint->_frameBPosition, joint->_frameBRotation);
            btTransform inA = (other ? other->_object->massFrameInv : btTransform::getIdentity()) *
                              ToBt(joint->_frameAPosition, joint->_frameARotation);
            joint->_constraint->setFrames(inA, inB);
            joint->_builtRevision = self->_massRevision;
            joint->_builtConnectedRevision = other ? other->_massRevision : 0;
        }
        if (joint->_configDirty) {
            joint->Configure(*joint->_constraint);
            ChooseRotationOrder(*joint->_constraint);
            joint->_configDirty = false;
            if (std::isfinite(joint->_breakForce)) {
                joint->_constraint->setBreakingImpulseThreshold(joint->_breakForce * dt);
            } else {
                joint->_constraint->setBreakingImpulseThreshold(SIMD_INFINITY);
            }
            if (!self->_isKinematic) self->_rb->activate(true);
            if (other && !other->_isKinematic) other->_rb->activate(true);
        }
        static_cast<JointConstraint&>(*joint->_constraint).SetStep(dt);
        joint->UpdateDrives(*joint->_constraint);
    }
}

void PhysicsScene::CheckJointBreaks() {
    std::vector<Joint*> broken;
    for (Joint* joint : _joints) {
        if (joint->_constraint && !joint->_constraint->isEnabled()) broken.push_back(joint);
    }
    for (Joint* joint : broken) {
        DestroyJointConstraint(*joint);
        Object::Destroy(joint);
    }
}

} // namespace engine
