#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class Health;

// Plays its feedback on every surviving hit of the body, from waking to destruction.
class OnDamagedPlayer : public Component {
public:
    Ref<Health> _health;
    Ref<FeedbackPlayer> _player;

    void Awake() override;
    void OnDestroy() override { _subscription.Reset(); }

private:
    void Play();

    Subscription _subscription;
};

} // namespace Korvane
