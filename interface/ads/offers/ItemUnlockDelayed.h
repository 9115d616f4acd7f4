#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/TimeSpan.h"

namespace engine {
class Template;
}

namespace Korvane {
class GUITimer;
}

namespace Korvane::UI {

// An offer that unlocks an item without an ad, two days after a stored moment ("fdReward").
// It shows the wait on its countdown and removes itself once the item is available.
class ItemUnlockDelayed : public engine::Behaviour {
public:
    static constexpr const char* kStartKey = "fdReward";
    // The stored moment counts minutes from this one (2000 years of 365 days).
    static constexpr int64_t kStartOffsetMinutes = 1'051'200'000;
    static constexpr int64_t kWaitMinutes = 2880;

    const engine::Template* _item = nullptr;
    engine::Ref<GUITimer> _timer;

    bool isUnlockAvailable() const { return _isUnlockAvailable; }

    // Bound to the offer's button: unlocks and equips once the wait is over.
    void UnlockClick();
    void SetUnlockAvailable() { _isUnlockAvailable = true; }

    void OnEnable() override;

private:
    bool _isUnlockAvailable = false;
    engine::Connection _timerEnd;
};

} // namespace Korvane::UI
