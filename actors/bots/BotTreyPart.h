#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"

namespace engine {
class Rigidbody;
}

// One debris piece of a bot, an inactive child while the bot is whole. When the bot breaks
// apart the piece is shown, leaves into world space and flies for 5 to 6 s; then it comes
// home, hidden under its bot again (so a bot taken from the pool later is whole), or is
// destroyed when its bot no longer exists.
class BotTreyPart : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> _parent;
    engine::Ref<engine::Rigidbody> Rb;

    void Awake() override;
    void OnEnable() override;

    // Back under _parent with the local position, rotation and scale it was authored with.
    void Reconnect();
    // Under its parent and hidden: ready for the next break-up.
    bool IsHome() const;

private:
    engine::Task<> FlyThenReturn(int life);

    engine::Vector3 _localPosition;
    engine::Quaternion _localRotation;
    engine::Vector3 _localScale = engine::Vector3::one;
    bool _captured = false;
    // Each flight is its own: a part shown again before an earlier flight ended keeps the newer one.
    int _flight = 0;
};
