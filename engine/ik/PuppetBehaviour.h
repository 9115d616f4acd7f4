#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <string>
#include <string_view>

namespace engine {

class Puppet;
struct Muscle;

// A pluggable behaviour of a puppet (falling, getting up, staying balanced). The puppet
// owns the calls; their order is:
//   - when the puppet starts: OnInitiate of every behaviour (in the order the puppet found
//     them), then OnActivate of the first enabled one;
//   - each physics step: OnPhysicsStep(dt) of the active behaviour, then the puppet drives
//     its muscles, then the step runs;
//   - each frame after LateUpdate and the IK solvers: the puppet reads the animated pose
//     (mapped velocities), then OnAfterFrame(dt) of the active behaviour, then the puppet
//     maps the physical pose onto the animated bones;
//   - SwitchToBehaviour: OnDeactivate of the active one, then OnActivate of the new one;
//   - a switch to active mode from kinematic or disabled: OnReactivate of every behaviour;
//   - a switch from dead (or frozen) back to alive: OnResurrect of every behaviour;
//   - ReconnectMuscle: OnMuscleReconnected of every behaviour.
class PuppetBehaviour : public Component {
public:
    Puppet* puppet() const { return _puppet; }
    bool isActive() const { return _active; }
    // The name SwitchToBehaviour and puppet events use (the object's name when empty).
    std::string behaviourName;
    const std::string& nameForSwitch() const;

    virtual void OnInitiate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnReactivate() {}
    virtual void OnResurrect() {}
    virtual void OnMuscleReconnected(Muscle&) {}
    virtual void OnPhysicsStep(float) {}
    virtual void OnAfterFrame(float) {}

    // Puts the puppet's target root on the ground below it (a ray down from 1 m above
    // it, 4 m long, against `layers`).
    void GroundTarget(int layers);

private:
    friend class Puppet;
    Puppet* _puppet = nullptr;
    bool _active = false;
};

// An event a behaviour raises: optionally switches the puppet to another behaviour by
// name, then runs its listeners.
struct PuppetEvent {
    std::string switchToBehaviour;
    SceneEvent<> onTrigger;

    void Trigger(Puppet& puppet) const;
};

} // namespace engine
