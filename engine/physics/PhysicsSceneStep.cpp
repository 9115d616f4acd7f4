#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

// ---------------------------------------------------------------------------------
// The step

void PhysicsScene::ClampAngularVelocities(float timeStep) {
    for (Rigidbody* body : _bodies) {
        if (body->_isKinematic) continue;
        btRigidBody* rb = body->_rb.get();
        if (!rb->isActive()) continue;
        const btVector3& w = rb->getAngularVelocity();
        float limit = body->_maxAngularVelocity;
        float w2 = w.length2();
        if (w2 > limit * limit) rb->setAngularVelocity(w * (limit / std::sqrt(w2)));
        // Bodies on joints rest after half the usual time below their sleep speeds.
        if (rb->getNumConstraintRefs() > 0) {
            const float linear = rb->getLinearSleepingThreshold();
            const float angular = rb->getAngularSleepingThreshold();
            if (rb->getLinearVelocity().length2() < linear * linear &&
                rb->getAngularVelocity().length2() < angular * angular)
                rb->setDeactivationTime(rb->getDeactivationTime() + timeStep);
        }
    }
}

void PhysicsScene::FilterMixedManifolds() {
    if (_mixedCount <= 0) return;
    int count = _dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        auto* a = static_cast<PhysicsObject*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<PhysicsObject*>(manifold->getBody1()->getUserPointer());
        if (!a || !b || (!a->mixed && !b->mixed)) continue;
        for (int p = manifold->getNumContacts() - 1; p >= 0; --p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            Collider* ca = a->ColliderAt(point.m_index0);
            Collider* cb = b->ColliderAt(point.m_index1);
            if (!ca || !cb || !CollidersMayTouch(*ca, *cb)) manifold->removeContactPoint(p);
        }
    }
}

void PhysicsScene::PreStep(float dt) {
    PurgeDestroyed();
    Flush();
    SyncPoses();
    Flush();
    UpdateLayers();
    UpdateJoints(dt);
    for (Rigidbody* body : _bodies) {
        btRigidBody* rb = body->_rb.get();
        if (body->_hasMovePosition || body->_hasMoveRotation) {
            btTransform pose = BodyPose(*body);
            Vector3 position = body->_hasMovePosition ? body->_movePosition : FromBt(pose.getOrigin());
            Quaternion rotation = body->_hasMoveRotation ? body->_moveRotation : FromBt(pose.getRotation());
            btTransform world = ToBt(position, rotation) * body->_object->massFrame;
            rb->setWorldTransform(world);
            if (!body->_isKinematic) {
                rb->setInterpolationWorldTransform(world);
                rb->activate(true);
                body->_prevPosition = body->_currPosition = position;
                body->_prevRotation = body->_currRotation = rotation;
            }
            _dynamics->updateSingleAabb(rb);
            PlaceFollowers(*body);
            if (body->_isKinematic) WakeJointed(*rb);
            body->_hasMovePosition = body->_hasMoveRotation = false;
            body->_writeBack = true;
        }
        if (body->_isKinematic) {
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(rb->getInterpolationWorldTransform(), rb->getWorldTransform(),
                                               dt, linear, angular);
            body->_preStepVelocity = FromBt(linear);
            body->_wasActive = false;
        } else {
            body->_preStepVelocity = FromBt(rb->getLinearVelocity());
            body->_wasActive = rb->isActive();
            if (body->_interpolate) {
                btTransform pose = BodyPose(*body);
                body->_prevPosition = FromBt(pose.getOrigin());
                body->_prevRotation = FromBt(pose.getRotation());
            }
        }
    }
}

void PhysicsScene::PostStep() {
    EnsureDepthOrder();
    std::vector<Rigidbody*>& written = _written;
    written.clear();
    for (Rigidbody* body : _depthOrder) {
        Transform& t = body->transform();
        bool write = body->_writeBack;
        if (!body->_isKinematic) write = write || body->_wasActive || t.changeVersion() != body->_seenVersion;
        body->_writeBack = false;
        if (!write) continue;
        btTransform pose = BodyPose(*body);
        Vector3 position = FromBt(pose.getOrigin());
        Quaternion rotation = FromBt(pose.getRotation()).Normalized();
        t.SetPositionAndRotation(position, rotation);
        body->_seenVersion = t.changeVersion();
        body->_currPosition = position;
        body->_currRotation = rotation;
        written.push_back(body);
    }
    for (Rigidbody* body : written) {
        RecordVersions(*body);
        PlaceFollowers(*body);
    }
}

void PhysicsScene::Step(float dt) {
    if (!(dt > 0.0f)) return;
    if (dt != _dampingStep) {
        _dampingStep = dt;
        for (Rigidbody* body : _bodies)
            ApplyBodySettings(*body);
    }
    PreStep(dt);
    _stepping = true;
    _dynamics->stepSimulation(dt, 0, dt);
    _stepping = false;
    ++_stepIndex;
    _lastStepTime = Time::timeAsDouble();
    _lastStepDt = dt;
    _stepped = true;
    PostStep();
    CollectContacts();
    DispatchEvents();
    CheckJointBreaks();
}

void PhysicsScene::Interpolate() {
    if (!_stepped || _interpolatedCount <= 0) return;
    double alpha = (Time::timeAsDouble() - _lastStepTime) / static_cast<double>(_lastStepDt);
    float t = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    EnsureDepthOrder();
    std::vector<Rigidbody*> written;
    for (Rigidbody* body : _depthOrder) {
        if (body->_isKinematic) continue;
        Transform& transform = body->transform();
        if (body->_interpolate) {
            Vector3 position = Vector3::LerpUnclamped(body->_prevPosition, body->_currPosition, t);
            Quaternion rotation = Quaternion::SlerpUnclamped(body->_prevRotation, body->_currRotation, t);
            transform.SetPositionAndRotation(position, rotation);
        } else if (transform.changeVersion() != body->_seenVersion) {
            // Moved by an interpolated parent: keep its own simulated pose.
            btTransform pose = BodyPose(*body);
            transform.SetPositionAndRotation(FromBt(pose.getOrigin()),
                                             FromBt(pose.getRotation()).Normalized());
        } else {
            continue;
        }
        body->_seenVersion = transform.changeVersion();
        written.push_back(body);
    }
    for (Rigidbody* body : written)
        RecordVersions(*body);
}

} // namespace engine
