#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class Health;

// Plays the death sequence while it is enabled. A fast death (Kill, KillNow) plays it
// without the skippable entry; the ordinary death that follows finds it playing and
// leaves it be.
class OnDeathPlayer : public Component {
public:
    Ref<Health> _health;
    Ref<FeedbackPlayer> _player;
    // Index of the entry a fast death skips; -1 for none.
    int _skipablePause = -1;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnDeath();
    void OnFastDeath();
    void SetSkippableActive(bool active);

    Subscription _onDeath;
    Subscription _onFastDeath;
};

} // namespace Korvane
