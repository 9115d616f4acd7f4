#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"

#include <string>

namespace engine {
class Button;
}

// A rewarded offer on a button: pressing it asks for a rewarded ad; once the reward is
// earned the item identifier goes to the reward hub and to analytics.
class RewardedButton : public engine::Behaviour {
public:
    std::string ItemId;
    engine::Ref<engine::Button> _button;
    // After the reward was granted.
    engine::Event<> OnRewarded;

    void Interact();
    void GetReward();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Connection _click;
};
