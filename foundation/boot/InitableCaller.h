#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

class IInitable {
public:
    virtual ~IInitable() = default;
    virtual void Init() = 0;
};

// Calls Init on each of its objects when it wakes.
class InitableCaller : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> _initables;
    void Awake() override;
};

// A placeholder scenes may carry.
class IniterForStatic : public engine::Component {};
