#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"

#include <memory>

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace Korvane {

// The scope overlay's hook on the aim toggle. What it shows while aiming is not decided yet:
// it listens and changes nothing.
class ScopeUI : public engine::Behaviour {
public:
    std::shared_ptr<engine::Sprite> _noScopeSprite;
    std::shared_ptr<engine::Sprite> _inScopeSprite;

    void SetOnScope(bool) {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Image> _image;
    engine::Subscription _aimToggled;
};

} // namespace Korvane
