#pragma once

#include "engine/async/Behaviour.h"

#include <vector>

namespace engine {
class RectTransform;
}

// Lays its items out in one row, centred on its own pivot, `_offset` apart.
class HorizontalGrid : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::RectTransform>> Items;
    float _offset = 0;

    void PlaceItems();

    void Start() override { PlaceItems(); }
};
