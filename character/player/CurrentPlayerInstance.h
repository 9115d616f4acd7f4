#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/physics/Rigidbody.h"

// Marks the body the player controls now: the character, or a titan it boarded.
// Exactly one body carries it: adding a marker to a body removes the previous one.
class CurrentPlayerInstance : public engine::Component {
public:
    static CurrentPlayerInstance* Instance() { return _instance.get(); }
    static engine::Transform* T() { return _t.get().get(); }
    // The first rigid body of the marked object's hierarchy, its own object first.
    static engine::Rigidbody* ControllerRigidbody() { return _controllerRigidbody.get().get(); }

    void Awake() override;

private:
    static inline engine::SingleInstance<CurrentPlayerInstance> _instance;
    static inline engine::Static<engine::Ref<engine::Transform>> _t;
    static inline engine::Static<engine::Ref<engine::Rigidbody>> _controllerRigidbody;
};
