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
    // The solver has moved this step's awake bodies by now; the others stand still.
    for (Rigidbody* body : _solved) {
        if (body->_isKinematic) continue;
        btRigidBody* rb = body->_rb.get();
        if (!rb->isActive()) continue;
        const btVector3& w = rb->getAngularVelocity();
        float limit = body->_maxAngularVelocity;
        float w2 = w.length2();
        // A bone's spin is capped before the solver (see CapJointedSpin): capped after it,
        // the bone would turn slower than its chain swings it and tear off at its joints.
        if (w2 > limit * limit && rb->getNumConstraintRefs() == 0)
            rb->setAngularVelocity(w * (limit / std::sqrt(w2)));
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

void PhysicsScene::CapJointedSpin(btRigidBody& rb) {
    auto* entry = static_cast<PhysicsObject*>(rb.getUserPointer());
    if (!entry || !entry->body || rb.getNumConstraintRefs() == 0) return;
    const float limit = entry->body->_maxAngularVelocity;
    const btVector3& w = rb.getAngularVelocity();
    const float w2 = w.length2();
    if (w2 > limit * limit) rb.setAngularVelocity(w * (limit / std::sqrt(w2)));
}

namespace {

bool SavesKinematicState(const btRigidBody& rb) {
    return rb.getWorldArrayIndex() >= 0 && rb.getActivationState() != ISLAND_SLEEPING &&
           rb.isKinematicObject();
}

} // namespace

// What Bullet does for each kinematic body in the world before a step (the velocity it
// moved at), from the layer's own list of them. PrepareBody has done it for the bodies it
// prepared this step (stamped): done twice, a body would seem to stand still.
void PhysicsScene::SaveKinematicStates(float timeStep) {
    for (Rigidbody* body : _kinematic) {
        btRigidBody* rb = body->_rb.get();
        if (body->_scene != this || !rb || body->_visitStamp == _visitStamp) continue;
        if (SavesKinematicState(*rb)) rb->saveKinematicState(timeStep);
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
    // Bodies the last two steps moved (one that fell asleep in the last step gets its
    // resting values once more), what game code touched, and the kinematic bodies, which
    // follow their transforms. Every other body sleeps untouched: its values stand.
    ++_visitStamp;
    auto prepare = [&](Rigidbody* body) {
        if (body->_visitStamp == _visitStamp || body->_scene != this) return;
        body->_visitStamp = _visitStamp;
        PrepareBody(*body, dt);
    };
    _visit.clear();
    for (Rigidbody* body : _solved)
        prepare(body);
    for (Rigidbody* body : _solvedBefore)
        prepare(body);
    for (Rigidbody* body : _touched)
        prepare(body);
    for (Rigidbody* body : _kinematic)
        prepare(body);
    for (Rigidbody* body : _touched)
        body->_touched = false;
    _touched.clear();
    _solvedBefore.swap(_solved);
    _solved.clear();
}

void PhysicsScene::PrepareBody(Rigidbody& body, float dt) {
    btRigidBody* rb = body._rb.get();
    if (body._hasMovePosition || body._hasMoveRotation) {
        btTransform pose = BodyPose(body);
        Vector3 position = body._hasMovePosition ? body._movePosition : FromBt(pose.getOrigin());
        Quaternion rotation = body._hasMoveRotation ? body._moveRotation : FromBt(pose.getRotation());
        btTransform world = ToBt(position, rotation) * body._object->massFrame;
        rb->setWorldTransform(world);
        if (!body._isKinematic) {
            rb->setInterpolationWorldTransform(world);
            rb->activate(true);
            body._prevPosition = body._currPosition = position;
            body._prevRotation = body._currRotation = rotation;
        }
        _dynamics->updateSingleAabb(rb);
        PlaceFollowers(body);
        if (body._isKinematic) WakeJointed(*rb);
        body._hasMovePosition = body._hasMoveRotation = false;
        body._writeBack = true;
    }
    if (body._writeBack) _visit.push_back(&body);
    if (body._isKinematic) {
        // The velocity it moved at since the last step, which Bullet works out for it before
        // the step (SaveKinematicStates): once, here.
        if (SavesKinematicState(*rb)) {
            rb->saveKinematicState(dt);
            body._preStepVelocity = FromBt(rb->getLinearVelocity());
        } else {
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(rb->getInterpolationWorldTransform(), rb->getWorldTransform(),
                                               dt, linear, angular);
            body._preStepVelocity = FromBt(linear);
        }
    } else {
        body._preStepVelocity = FromBt(rb->getLinearVelocity());
        if (body._interpolate) {
            btTransform pose = BodyPose(body);
            body._prevPosition = FromBt(pose.getOrigin());
            body._prevRotation = FromBt(pose.getRotation());
        }
    }
}

void PhysicsScene::WriteBack(Rigidbody& body) {
    Transform& t = body.transform();
    body._writeBack = false;
    btTransform pose = BodyPose(body);
    Vector3 position = FromBt(pose.getOrigin());
    Quaternion rotation = FromBt(pose.getRotation()).Normalized();
    t.SetPositionAndRotationUnwatched(position, rotation);
    body._seenVersion = t.changeVersion();
    body._currPosition = position;
    body._currRotation = rotation;
    _written.push_back(&body);
}

// Dynamic bodies whose transforms moved with a parent the layer just wrote (their watches
// put them on the touched list from `from` on) keep their own simulated poses.
void PhysicsScene::RestoreMovedByParents(size_t from) {
    for (size_t i = from; i < _touched.size(); ++i) {
        Rigidbody* body = _touched[i];
        if (body->_isKinematic || body->_scene != this) continue;
        Transform& t = body->transform();
        if (t.changeVersion() == body->_seenVersion) continue;
        btTransform pose = BodyPose(*body);
        t.SetPositionAndRotationUnwatched(FromBt(pose.getOrigin()), FromBt(pose.getRotation()).Normalized());
        body->_seenVersion = t.changeVersion();
        _written.push_back(body);
    }
}

void PhysicsScene::PostStep() {
    EnsureDepthOrder();
    _written.clear();
    _deeper.clear();
    const size_t touchedBefore = _touched.size();
    // What the solver moved and what MovePosition placed, parents before children.
    ++_visitStamp;
    auto write = [&](Rigidbody* body) {
        if (body->_visitStamp == _visitStamp || body->_scene != this) return;
        body->_visitStamp = _visitStamp;
        if (body->_depth == 0) {
            WriteBack(*body);
        } else {
            _deeper.push_back(body);
        }
    };
    for (Rigidbody* body : _solved)
        write(body);
    for (Rigidbody* body : _visit)
        write(body);
    _visit.clear();
    std::stable_sort(_deeper.begin(), _deeper.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->_depth < b->_depth; });
    for (Rigidbody* body : _deeper)
        WriteBack(*body);
    _deeper.clear();
    RestoreMovedByParents(touchedBefore);
    for (Rigidbody* body : _written) {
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
    _solvingStep = _stepIndex + 1;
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
    if (!_stepped || _interpolated.empty()) return;
    double alpha = (Time::timeAsDouble() - _lastStepTime) / static_cast<double>(_lastStepDt);
    float t = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    EnsureDepthOrder();
    _deeper.assign(_interpolated.begin(), _interpolated.end());
    std::stable_sort(_deeper.begin(), _deeper.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->_depth < b->_depth; });
    _written.clear();
    const size_t touchedBefore = _touched.size();
    for (Rigidbody* body : _deeper) {
        if (body->_isKinematic) continue;
        Transform& transform = body->transform();
        Vector3 position = Vector3::LerpUnclamped(body->_prevPosition, body->_currPosition, t);
        Quaternion rotation = Quaternion::SlerpUnclamped(body->_prevRotation, body->_currRotation, t);
        transform.SetPositionAndRotationUnwatched(position, rotation);
        body->_seenVersion = transform.changeVersion();
        _written.push_back(body);
    }
    _deeper.clear();
    // Only bodies an interpolated parent just moved: a body game code moved since the last
    // step keeps that pose for the next step to read.
    RestoreMovedByParents(touchedBefore);
    for (Rigidbody* body : _written)
        RecordVersions(*body);
}

} // namespace engine
