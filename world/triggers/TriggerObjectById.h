#pragma once

#include "engine/async/Behaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "world/triggers/ITriggerObjectEvent.h"

#include <optional>
#include <string>
#include <vector>

// The id an id volume matches, found on the touching collider's object or a parent.
class TriggerId : public engine::Component {
public:
    std::string Id;
};

// Reports objects that carry a TriggerId with one of its keys when they enter its trigger
// collider (any layer, triggers too). With a cooldown it closes its collider after each
// match for that long.
class TriggerObjectById : public engine::Behaviour, public ITriggerObjectEvent {
public:
    std::vector<std::string> _keys;
    float _triggerCooldown = 0;
    engine::Ref<engine::Collider> _trigger;

    engine::Event<engine::GameObject*>& OnTriggered() override { return _onTriggered; }

    void Awake() override { _delay.emplace(static_cast<double>(_triggerCooldown)); }
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine Pause();
    std::optional<engine::Seconds> _delay;
    engine::Event<engine::GameObject*> _onTriggered;
};

namespace Korvane {

// The same for collisions, reporting each match to analytics too.
class TriggerCollisionById : public engine::Behaviour, public ITriggerObjectEvent {
public:
    std::vector<std::string> _keys;
    float _triggerCooldown = 0;
    engine::Ref<engine::Collider> _collider;

    engine::Event<engine::GameObject*>& OnTriggered() override { return _onTriggered; }

    void Awake() override { _delay.emplace(static_cast<double>(_triggerCooldown)); }
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Routine Pause();
    std::optional<engine::Seconds> _delay;
    engine::Event<engine::GameObject*> _onTriggered;
};

} // namespace Korvane
