#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "engine/physics/Rigidbody.h"

namespace Korvane {

// The rideable mech. LastTitan is the titan whose component was enabled most recently:
// every titan as the level loads, then the one boarded; the random teleport moves it
// while the player rides it.
class TitanController : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> _rigidbody;
    // Where the character is put back when the player leaves.
    engine::Ref<engine::Transform> _exitPoint;

    static TitanController* LastTitan() { return _lastTitan.get(); }

    engine::Rigidbody* rigidbody() const { return _rigidbody.get(); }

    void OnEnable() override;

private:
    static inline engine::SingleInstance<TitanController> _lastTitan;
};

} // namespace Korvane
