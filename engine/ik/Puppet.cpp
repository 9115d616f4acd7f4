/*
 * Ties animated bones to physics bodies in both directions. In the fixed step the active behaviour
 * runs first, then DriveMuscles pulls the bodies toward the last pose read. AfterFrame reads the
 * animated pose, lets the behaviour act and maps the simulated pose onto the bones; RestoreTargets
 * later undoes that mapping, so the next read does not take it for animation. Behaviour callbacks
 * may destroy the puppet, which is why many methods hold a Ref to themselves and test it after a
 * call.
 */
#include "engine/ik/Puppet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/IKSystem.h"
#include "engine/ik/PuppetSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vector3 Muscle::position() const {
    Rigidbody* body = rigidbody.get();
    return body ? body->position() : Vector3::zero;
}

// Creates the body and joint at the target's current pose, which becomes the muscle's rest pose. A
// parent must be added before its children, because an index not yet in the list makes the muscle
// a root. The returned reference points into a vector, so adding or clearing muscles can
// invalidate it.
Muscle& Puppet::AddMuscle(Transform& target, int parent, float mass, const MuscleLimits& limits) {
    GameObject& object = GameObject::Create(target.gameObject().name(), &transform());
    object.SetLayer(gameObject().layer());
    object.transform().SetPositionAndRotation(target.position(), target.rotation());
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetMass(mass);
    ConfigurableJoint& joint = object.AddComponent<ConfigurableJoint>();
    bool root = parent < 0 || parent >= static_cast<int>(_muscles.size());
    if (!root) {
        joint.SetConnectedBody(_muscles[static_cast<size_t>(parent)].rigidbody.get());
        for (int axis = 0; axis < 3; ++axis)
            joint.SetMotion(axis, ConfigurableJointMotion::Locked);
        joint.SetAngularXMotion(ConfigurableJointMotion::Limited);
        joint.SetAngularYMotion(ConfigurableJointMotion::Limited);
        joint.SetAngularZMotion(ConfigurableJointMotion::Limited);
        joint.SetAngularXLimits(limits.lowX, limits.highX);
        joint.SetAngularYLimit(limits.y);
        joint.SetAngularZLimit(limits.z);
    }

    Muscle muscle;
    muscle.target = Ref<Transform>(&target);
    muscle.rigidbody = Ref<Rigidbody>(&body);
    muscle.joint = Ref<ConfigurableJoint>(&joint);
    muscle.parent = root ? -1 : parent;
    // Only a root takes its position from physics by default; the others take just rotation, so
    // their bones keep their offsets from their parents.
    muscle.props.mapPosition = root;
    // Defined so that target rotation * offset = body rotation. DriveMuscles applies it to get
    // from bone to body, and MapTargets applies its inverse to get back.
    muscle._targetToMuscle = Quaternion::Inverse(target.rotation()) * object.transform().rotation();
    Quaternion muscleRotation = object.transform().rotation();
    muscle._restRelative =
        root ? muscleRotation
             : Quaternion::Inverse(_muscles[static_cast<size_t>(parent)].rigidbody->transform().rotation()) *
                   muscleRotation;
    // Seeds the target pose, so the muscle has a usable one before the first ReadTargets.
    muscle.targetPosition = target.position();
    muscle.targetRotation = target.rotation();
    _muscles.push_back(std::move(muscle));
    // The new body has to take on the current mode and state as well, for example being switched
    // off while the puppet is Disabled.
    ApplyModeToBodies();
    return _muscles.back();
}

// Lists a body that the puppet does not own. Its target is still read each frame, but the body is
// not driven, mapped, switched or destroyed here, and it gets no joint.
Muscle& Puppet::ObserveBody(Transform& target, Rigidbody& body, int parent) {
    Muscle muscle;
    muscle.target = Ref<Transform>(&target);
    muscle.rigidbody = Ref<Rigidbody>(&body);
    muscle.parent = parent < 0 || parent >= static_cast<int>(_muscles.size()) ? -1 : parent;
    muscle.observed = true;
    muscle._targetToMuscle = Quaternion::Inverse(target.rotation()) * body.transform().rotation();
    muscle.targetPosition = target.position();
    muscle.targetRotation = target.rotation();
    _muscles.push_back(std::move(muscle));
    return _muscles.back();
}

void Puppet::ClearMuscles() {
    for (Muscle& m : _muscles) {
        if (m.observed) continue;
        if (Rigidbody* body = m.rigidbody.get()) Object::Destroy(&body->gameObject());
    }
    _muscles.clear();
}

int Puppet::MuscleIndexOf(const Transform& target) const {
    for (size_t i = 0; i < _muscles.size(); ++i) {
        if (_muscles[i].target.get() == &target) return static_cast<int>(i);
    }
    return -1;
}

bool Puppet::isBlending() const {
    return Time::time() < _blendUntil;
}

// Scales the joint springs only. Frozen also yields 1 here, but DriveMuscles returns before
// asking.
float Puppet::StateMuscleFactor() const {
    return _state == PuppetState::Dead ? deadMuscleWeight : 1.0f;
}

void Puppet::ApplyModeToBodies() {
    for (Muscle& m : _muscles) {
        Rigidbody* body = m.rigidbody.get();
        if (!body || m.observed) continue;
        GameObject& object = body->gameObject();
        if (_mode == PuppetMode::Disabled) {
            if (object.activeSelf()) object.SetActive(false);
            continue;
        }
        if (!object.activeSelf()) object.SetActive(true);
        // Frozen holds the bodies kinematic even in Active mode, so leaving that state must come
        // through here again to release them.
        body->SetKinematic(_mode == PuppetMode::Kinematic || _state == PuppetState::Frozen);
    }
}

void Puppet::MoveToTargets(bool teleport) {
    for (Muscle& m : _muscles) {
        Rigidbody* body = m.rigidbody.get();
        if (!body || m.observed) continue;
        // The stored target pose is used, not the live bone, which may already carry the mapped
        // physics pose.
        Quaternion rotation = m.targetRotation * m._targetToMuscle;
        if (teleport) {
            body->transform().SetPositionAndRotation(m.targetPosition, rotation);
        } else {
            body->MovePosition(m.targetPosition);
            body->MoveRotation(rotation);
        }
    }
}

void Puppet::SetMode(PuppetMode mode) {
    if (mode == _mode) return;
    PuppetMode previous = _mode;
    _mode = mode;
    // Bodies that were switched off start where the animation is.
    if (previous == PuppetMode::Disabled) MoveToTargets(true);
    // Runs after the teleport, so bodies coming out of Disabled are already in place when they are
    // switched on.
    ApplyModeToBodies();
    _blendUntil = Time::time() + blendTime;
    if (mode == PuppetMode::Active) {
        // The animation's motion carries over into the simulation.
        for (Muscle& m : _muscles) {
            if (m.observed) continue;
            if (Rigidbody* body = m.rigidbody.get()) {
                // Set after the bodies have left kinematic mode. The velocities come from the last
                // two target reads, so a running character keeps its speed when physics takes
                // over.
                body->SetVelocity(m.mappedVelocity);
                body->SetAngularVelocity(m.mappedAngularVelocity);
            }
        }
        Ref<Puppet> self(this);
        for (auto& behaviour : _behaviourRefs) {
            if (!self) return;
            if (behaviour) behaviour->OnReactivate();
        }
    }
}

void Puppet::SetState(PuppetState state) {
    if (state == _state) return;
    PuppetState previous = _state;
    _state = state;
    ApplyModeToBodies();
    // Holds for a return from Dead as well as from Frozen; going from Dead to Frozen calls
    // nothing.
    if (previous != PuppetState::Alive && state == PuppetState::Alive) {
        Ref<Puppet> self(this);
        for (auto& behaviour : _behaviourRefs) {
            if (!self) return;
            if (behaviour) behaviour->OnResurrect();
        }
    }
}

void Puppet::DisconnectMuscle(int index) {
    if (index < 0 || index >= static_cast<int>(_muscles.size())) return;
    Muscle& m = _muscles[static_cast<size_t>(index)];
    if (m.isDisconnected) return;
    // DriveMuscles and MapTargets skip a muscle with this flag, so its body moves freely while its
    // bone stays with the animation.
    m.isDisconnected = true;
    if (ConfigurableJoint* joint = m.joint.get()) joint->SetEnabled(false);
}

void Puppet::ReconnectMuscle(int index) {
    if (index < 0 || index >= static_cast<int>(_muscles.size())) return;
    Muscle& m = _muscles[static_cast<size_t>(index)];
    if (!m.isDisconnected) return;
    m.isDisconnected = false;
    // The body goes back to its animated pose before the joint is enabled, so the joint does not
    // start out pulled apart. An observed body is left where it is.
    if (Rigidbody* body = m.observed ? nullptr : m.rigidbody.get())
        body->transform().SetPositionAndRotation(m.targetPosition, m.targetRotation * m._targetToMuscle);
    if (ConfigurableJoint* joint = m.joint.get()) joint->SetEnabled(true);
    Ref<Puppet> self(this);
    for (auto& behaviour : _behaviourRefs) {
        if (!self) return;
        if (behaviour) behaviour->OnMuscleReconnected(_muscles[static_cast<size_t>(index)]);
    }
}

void Puppet::AddBehaviour(PuppetBehaviour& behaviour) {
    for (auto& known : _behaviourRefs) {
        // Keeps a behaviour added by hand from being listed twice when Start finds it among the
        // children.
        if (known.get() == &behaviour) return;
    }
    behaviour._puppet = this;
    _behaviourRefs.emplace_back(&behaviour);
}

std::vector<PuppetBehaviour*> Puppet::behaviours() const {
    std::vector<PuppetBehaviour*> live;
    for (auto& behaviour : _behaviourRefs) {
        if (behaviour) live.push_back(behaviour.get());
    }
    return live;
}

PuppetBehaviour* Puppet::activeBehaviour() const {
    for (auto& behaviour : _behaviourRefs) {
        if (behaviour && behaviour->_active) return behaviour.get();
    }
    return nullptr;
}

void Puppet::SwitchToBehaviour(PuppetBehaviour& behaviour) {
    PuppetBehaviour* current = activeBehaviour();
    if (current == &behaviour) return;
    // OnDeactivate may destroy the behaviour that is about to take over, so it is held by a Ref
    // and tested before activation.
    Ref<PuppetBehaviour> next(&behaviour);
    if (current) {
        // Cleared before the callback, so activeBehaviour() no longer reports the outgoing one
        // while it shuts down.
        current->_active = false;
        current->OnDeactivate();
    }
    if (!next) return;
    next->_active = true;
    next->OnActivate();
}

bool Puppet::SwitchToBehaviour(std::string_view name) {
    for (auto& behaviour : _behaviourRefs) {
        // The first live behaviour with this name wins. If it is already active the result is
        // still true, but no callbacks run.
        if (behaviour && behaviour->nameForSwitch() == name) {
            SwitchToBehaviour(*behaviour);
            return true;
        }
    }
    return false;
}

void Puppet::Start() {
    if (_initiated) return;
    std::vector<PuppetBehaviour*> found;
    gameObject().GetComponentsInChildren<PuppetBehaviour>(found, true);
    for (PuppetBehaviour* behaviour : found)
        AddBehaviour(*behaviour);
    _initiated = true;
    Ref<Puppet> self(this);
    // Iterates over a copy, since OnInitiate may add behaviours and make the member vector
    // reallocate. Those late additions get no OnInitiate from this loop.
    std::vector<Ref<PuppetBehaviour>> behaviours = _behaviourRefs;
    for (auto& behaviour : behaviours) {
        if (!self) return;
        if (behaviour) behaviour->OnInitiate();
    }
    // Activation waits until the first loop has initiated the whole list; then the first enabled
    // behaviour is switched on and the search ends.
    for (auto& behaviour : behaviours) {
        if (behaviour && behaviour->enabled()) {
            SwitchToBehaviour(*behaviour);
            break;
        }
    }
}

void Puppet::OnEnable() {
    World& world = World::Current();
    world.System<PuppetSystem>().Register(*this);
    // The IK system puts the animated bones back before each animation step.
    world.System<IKSystem>();
}

void Puppet::OnDisable() {
    // Looks the system up without creating one, and does nothing when there is none.
    if (auto* system = World::Current().FindSystem<PuppetSystem>()) system->Unregister(*this);
}

void Puppet::FixedUpdate() {
    if (!_initiated) return;
    float dt = Time::deltaTime();
    Ref<Puppet> self(this);
    if (PuppetBehaviour* behaviour = activeBehaviour()) behaviour->OnPhysicsStep(dt);
    if (!self) return;
    DriveMuscles(dt);
}

void Puppet::DriveMuscles(float dt) {
    // The dt test also protects the division by dt in the pin step.
    if (_mode == PuppetMode::Disabled || dt <= 0) return;
    if (_mode == PuppetMode::Kinematic) {
        MoveToTargets(false);
        return;
    }
    if (_state == PuppetState::Frozen) return;
    float muscleFactor = StateMuscleFactor();
    bool dead = _state == PuppetState::Dead;
    for (size_t i = 0; i < _muscles.size(); ++i) {
        Muscle& m = _muscles[i];
        Rigidbody* body = m.rigidbody.get();
        ConfigurableJoint* joint = m.joint.get();
        if (!body || m.isDisconnected || m.observed) continue;

        // The joint drives toward the animated pose, relative to the rest pose.
        Quaternion wanted = m.targetRotation * m._targetToMuscle;
        if (joint) {
            Quaternion relative = wanted;
            if (m.parent >= 0) {
                const Muscle& p = _muscles[static_cast<size_t>(m.parent)];
                relative = Quaternion::Inverse(p.targetRotation * p._targetToMuscle) * wanted;
            }
            // The joint target is the change from the rest pose: a limb in the same relation to
            // its parent as at creation gives identity, and one bent 30 degrees further gives a 30
            // degree turn.
            joint->SetTargetRotation(Quaternion::Inverse(m._restRelative) * relative);
            // The factors multiply, so a zero in one of them slackens the muscle. With a spring of
            // 100 and a single weight of 0.5, the drive gets 50.
            float strength = muscleWeight * m.props.muscleWeight * m.muscleWeightMlp * muscleFactor;
            float damper =
                (dead ? deadMuscleDamper : muscleDamper) * m.props.muscleDamper * m.muscleDamperMlp;
            JointDrive drive;
            drive.positionSpring = std::max(0.0f, muscleSpring * strength);
            drive.positionDamper = std::max(0.0f, damper);
            drive.maximumForce = std::max(0.0f, maxMuscleForce * m.maxForceMlp);
            joint->SetAngularXDrive(drive);
            joint->SetAngularYZDrive(drive);
        }

        // Pins: a velocity change that carries the body to its target in this step.
        if (dead) continue;
        float pin = Mathf::Clamp01(pinWeight * m.props.pinWeight * m.pinWeightMlp);
        if (pin <= 0) continue;
        // The power weakens partial pins more than full ones: with pinPow 4, a weight of 0.5 drops
        // to 0.0625 while 1 stays 1.
        pin = std::pow(pin, pinPow);
        // The centre of mass is carried to where the animated pose puts it, so the pin
        // pulls the body as a whole and leaves its turning to the joints.
        Vector3 centre = body->worldCenterOfMass();
        // The body's centre of mass is in its own space, so it is rotated by the wanted body
        // rotation before the target position is added.
        Vector3 wantedCentre = m.targetPosition + wanted * body->centerOfMass();
        Vector3 offset = wantedCentre - centre;
        // Weakens the pull on bodies that are far off: with a falloff of 5 and an offset of 0.5 m
        // the divisor is 1 + 5 * 0.25 = 2.25.
        pin /= 1 + pinDistanceFalloff * offset.SqrMagnitude();
        // An offset of 0.1 m in a 0.02 s step asks for 5 m/s; a body already moving at 3 m/s that
        // way gets 2 m/s more at full pin.
        Vector3 change = (offset / dt - body->velocity()) * pin;
        body->AddForce(change, ForceMode::VelocityChange);
    }
}

void Puppet::ReadTargets(float dt) {
    for (Muscle& m : _muscles) {
        Transform* target = m.target.get();
        if (!target) continue;
        Vector3 position = target->position();
        Quaternion rotation = target->rotation();
        // A velocity needs two reads and some elapsed time. On the first read, or with dt 0, the
        // previous values stay.
        if (m._read && dt > 0) {
            m.mappedVelocity = (position - m._lastPosition) / dt;
            float angle;
            Vector3 axis;
            (rotation * Quaternion::Inverse(m._lastRotation)).ToAngleAxis(angle, axis);
            // Takes the short way round: a turn reported as 350 degrees becomes -10, which over
            // 0.1 s is about -1.75 rad/s.
            if (angle > 180) angle -= 360;
            m.mappedAngularVelocity = axis * (angle * Mathf::Deg2Rad / dt);
        }
        m.targetPosition = position;
        m.targetRotation = rotation;
        // Saved before MapTargets writes to the bone, so RestoreTargets gets the animated local
        // pose.
        m._localPosition = target->localPosition();
        m._localRotation = target->localRotation();
        m._lastPosition = position;
        m._lastRotation = rotation;
        m._read = true;
    }
    _targetsRead = true;
}

void Puppet::MapTargets() {
    if (_mode != PuppetMode::Active) return;
    // Muscles are visited in list order, which puts parents before children. The other way round,
    // turning a parent would carry off a child that was already placed.
    for (Muscle& m : _muscles) {
        Transform* target = m.target.get();
        Rigidbody* body = m.rigidbody.get();
        if (!target || !body || m.isDisconnected || m.observed) continue;
        float w = Mathf::Clamp01(mappingWeight * m.props.mappingWeight * m.mappingWeightMlp);
        if (w <= 0) continue;
        // Removes the bone-to-body offset, giving the rotation the bone would have if it followed
        // the body exactly.
        Quaternion physical = body->rotation() * Quaternion::Inverse(m._targetToMuscle);
        if (m.props.mapPosition) {
            // Blends from the stored animated pose rather than the bone's present one, which a
            // parent mapped earlier may already have moved.
            target->SetPositionAndRotation(Vector3::Lerp(m.targetPosition, body->position(), w),
                                           Quaternion::Slerp(m.targetRotation, physical, w));
        } else {
            target->SetRotation(Quaternion::Slerp(m.targetRotation, physical, w));
        }
    }
}

void Puppet::RestoreTargets() {
    // Only Active mode maps bodies onto bones, and before the first read there is no saved pose to
    // put back.
    if (!fixTargets || !_targetsRead || _mode != PuppetMode::Active) return;
    // Local poses, so that whatever moves the character meanwhile still carries the bones.
    for (Muscle& m : _muscles) {
        if (m.observed) continue;
        if (Transform* target = m.target.get())
            target->SetLocalPositionAndRotation(m._localPosition, m._localRotation);
    }
}

void Puppet::AfterFrame() {
    if (!_initiated) return;
    float dt = Time::deltaTime();
    // Must come before MapTargets, or the simulated pose would be read as the animation. The
    // behaviour runs in between, so it sees fresh targets and can still change the mapping weights
    // for this frame.
    ReadTargets(dt);
    Ref<Puppet> self(this);
    if (PuppetBehaviour* behaviour = activeBehaviour()) behaviour->OnAfterFrame(dt);
    if (!self) return;
    MapTargets();
}

} // namespace engine
