#pragma once

#include "engine/core/Component.h"

#include <string>

// A one-shot scene object: once destroyed, it stays destroyed on every later load,
// also in later runs.
class SaveDestroy : public engine::Component {
public:
    std::string _saveId;
    void DestroyThis();
    void Awake() override;
    void OnDestroy() override;
};
