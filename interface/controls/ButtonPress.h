#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>

namespace engine {
class Image;
class Sprite;
} // namespace engine
class ButtonControls;

// The pressed look of the on-screen button on the same object: while it is held the
// image takes the pressed sprite and eases toward the pressed colour and scale.
class ButtonPress : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> _pressedSprite;
    float _pressedScale = 0.85f;
    float _pressedAlpha = 0.5f;
    engine::Ref<engine::Image> _buttonImage;
    engine::Ref<ButtonControls> _buttonControls;

    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<engine::Sprite> _defaultSprite;
    engine::Color _defaultColor = engine::Color::white;
    engine::Color _pressedColor = engine::Color::white;
};
