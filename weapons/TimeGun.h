#pragma once

#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

#include <memory>
#include <string>

namespace engine {
class FeedbackPlayer;
class Sprite;
} // namespace engine

namespace Korvane {

// Each press freezes or unfreezes the world; the hit button says what the next press does.
class TimeGun : public AbstractWeapon {
public:
    Ref<FeedbackPlayer> _onHitPlayer;
    std::shared_ptr<Sprite> _overrideSprite;
    // Captions while the world runs (the next press freezes) and while it is frozen.
    std::string _overrideTextFreeze;
    std::string _overrideTextUnfreeze;

    void HitStart() override;
    void UpdateButtonText();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Korvane
