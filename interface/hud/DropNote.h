#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Sprite;
class Text;
} // namespace engine

// A pick-up note: an icon, a text and a coloured count; the fields show once they are set.
class DropNote : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _itemImage;
    engine::Ref<engine::Text> _textField;
    engine::Ref<engine::Text> _countField;

    void SetSprite(std::shared_ptr<engine::Sprite> sprite);
    void SetText(const std::string& text);
    void SetCount(const std::string& count, engine::Color color);
};

// An icon chosen by index with a count beside it.
class SyrangeUI : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _syrangeIcon;
    engine::Ref<engine::Text> _count;
    std::vector<std::shared_ptr<engine::Sprite>> _syrangeIcons;

    void SetIcon(int index);
    void SetCount(int count);
};

// Fills an image once, shortly after it starts.
class FillLoading : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _image;
    float _time = 1;

    void Start() override;
};
