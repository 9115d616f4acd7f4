#pragma once

#include "engine/anim/Animator.h"
#include "engine/async/Behaviour.h"

// Wakes an animator while a body on layer 7 is inside its sphere volume. At start the
// animator runs for 1.5 to 2 s to settle its pose and is switched off unless a body is
// already inside. Bodies are not counted: the first to leave switches it off.
class TriggerAnimatorOnOff : public engine::Behaviour {
public:
    static constexpr int kLayer = 7;
    engine::Ref<engine::Animator> _animator;

    void Start() override { StartRoutine(Settle()); }
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Routine Settle();
};
