#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/ik/PuppetBehaviour.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

#include <limits>
#include <string_view>
#include <vector>

namespace engine {

class Transform;

// How the puppet's bodies relate to the animation. Active: they are simulated and pulled
// toward the animated pose by their joints' drives (muscles) and by pin forces, and their
// pose is mapped back onto the animated bones. Kinematic: they follow the animated pose
// exactly (pushing what they meet) and nothing is mapped. Disabled: their objects are
// switched off; the animation alone shows.
enum class PuppetMode { Active, Kinematic, Disabled };
// Alive: muscles as set. Dead: muscles nearly slack (deadMuscleWeight) and no pins, so the
// body falls limp. Frozen: the bodies hold still where they are (kinematic), still mapped.
enum class PuppetState { Alive, Dead, Frozen };

// The joint limits of a muscle: twist about the bone's X axis, swing about Y (below 90)
// and Z, degrees; a root muscle's angular axes are free.
struct MuscleLimits {
    float lowX = -60, highX = 60;
    float y = 45;
    float z = 60;
};

// One driven ragdoll body and the animated bone it follows.
struct Muscle {
    struct Props {
        float pinWeight = 1;
        float muscleWeight = 1;
        float mappingWeight = 1;
        float muscleDamper = 1;
        // Also copy the body's position onto the bone (the root muscle does by default).
        bool mapPosition = false;
    };

    Ref<Transform> target;
    Ref<Rigidbody> rigidbody;
    Ref<ConfigurableJoint> joint;
    int parent = -1;
    Props props;
    // Multipliers that behaviours and states change; all 1 at rest.
    float pinWeightMlp = 1;
    float mappingWeightMlp = 1;
    float muscleWeightMlp = 1;
    float muscleDamperMlp = 1;
    float maxForceMlp = 1;
    // How fast the animated bone moved over the last frame (m/s, rad/s world axes): what
    // a body should be given to carry the animation's motion into a fall.
    Vector3 mappedVelocity;
    Vector3 mappedAngularVelocity;
    bool isDisconnected = false;
    // A body the puppet does not own (made by ObserveBody): it is read, never switched,
    // moved, driven or mapped.
    bool observed = false;

    // The animated pose read at the end of the last frame (world).
    Vector3 targetPosition;
    Quaternion targetRotation;

    Vector3 position() const;

private:
    friend class Puppet;
    Quaternion _restRelative;   // rest rotation relative to the parent's target (world for the root)
    Quaternion _targetToMuscle; // muscle rotation relative to its target's
    Vector3 _lastPosition;
    Quaternion _lastRotation;
    Vector3 _localPosition; // the animated local pose, put back before the next Update
    Quaternion _localRotation;
    bool _read = false;
};

// An active ragdoll over an animated skeleton: muscles (bodies with driven joints) that
// follow the animated bones with the strength of pin weight, muscle weight and spring,
// muscle damper and max force (each with a per-muscle multiplier), and a mapping weight
// with which the physical pose is shown on the bones. See PuppetBehaviour for the order
// of the behaviours' calls.
class Puppet : public Component {
public:
    Puppet() = default;

    // Global strengths.
    float pinWeight = 1;
    float muscleWeight = 1;
    float muscleSpring = 100;
    float muscleDamper = 1;
    float pinPow = 4;
    float pinDistanceFalloff = 5;
    float mappingWeight = 1;
    float maxMuscleForce = std::numeric_limits<float>::max();
    float deadMuscleWeight = 0.01f;
    float deadMuscleDamper = 0.5f;
    // Seconds a mode switch counts as blending.
    float blendTime = 0.1f;
    // Before each animation step the animated bones get back the pose read last frame, so
    // a bone no clip animates does not keep the mapped pose.
    bool fixTargets = true;

    // The animated character's root (ground frame).
    Ref<Transform> targetRoot;

    // A muscle for `target`: an object under this one at the target's pose with a body of
    // `mass` kg and a joint to the parent muscle's body (to the world for a root,
    // parent -1, whose axes are free). Muscles must be added parent first. Add colliders
    // to the muscle's object.
    Muscle& AddMuscle(Transform& target, int parent, float mass, const MuscleLimits& limits = {});
    std::vector<Muscle>& muscles() { return _muscles; }
    const std::vector<Muscle>& muscles() const { return _muscles; }
    int MuscleIndexOf(const Transform& target) const;
    // A muscle over a body someone else owns and moves (a ragdoll that is the animated
    // skeleton itself, switched by its own controller): the behaviours read its position,
    // velocity and the target's mapped velocities, but the puppet leaves the body and the
    // target alone in every mode. `target` may be the body's own transform.
    Muscle& ObserveBody(Transform& target, Rigidbody& body, int parent = -1);
    // Forgets every muscle; the bodies the puppet made for its own muscles are destroyed.
    void ClearMuscles();

    PuppetMode mode() const { return _mode; }
    void SetMode(PuppetMode mode);
    PuppetState state() const { return _state; }
    void SetState(PuppetState state);
    bool isAlive() const { return _state == PuppetState::Alive; }
    // For blendTime after a mode switch.
    bool isBlending() const;

    void DisconnectMuscle(int index);
    void ReconnectMuscle(int index);

    // Behaviours: those on this object and below are found when the puppet starts;
    // AddBehaviour registers one found elsewhere (before the start).
    void AddBehaviour(PuppetBehaviour& behaviour);
    std::vector<PuppetBehaviour*> behaviours() const;
    PuppetBehaviour* activeBehaviour() const;
    void SwitchToBehaviour(PuppetBehaviour& behaviour);
    bool SwitchToBehaviour(std::string_view name);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    friend class PuppetSystem;
    // Each frame after the IK solvers.
    void AfterFrame();
    // Before the animation step.
    void RestoreTargets();
    void ReadTargets(float deltaTime);
    void DriveMuscles(float deltaTime);
    void MapTargets();
    void MoveToTargets(bool teleport);
    void ApplyModeToBodies();
    float StateMuscleFactor() const;

    std::vector<Muscle> _muscles;
    std::vector<Ref<PuppetBehaviour>> _behaviourRefs;
    PuppetMode _mode = PuppetMode::Active;
    PuppetState _state = PuppetState::Alive;
    float _blendUntil = -1;
    bool _initiated = false;
    bool _targetsRead = false;
};

} // namespace engine
