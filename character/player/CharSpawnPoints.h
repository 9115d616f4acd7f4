#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"

#include <vector>

// The spawn points of the level; index 0 is where the game starts. The set enabled
// last is the one in use.
class CharSpawnPoints : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> _points;

    static CharSpawnPoints* CurrentInstance() { return _currentInstance.get(); }
    // nullptr when there is no set or it holds no usable point (the caller logs it).
    static engine::Transform* GetZeroPoint();
    static engine::Transform* GetRandomPoint();

    void EnableThis();
    void OnEnable() override { EnableThis(); }

private:
    static inline engine::SingleInstance<CharSpawnPoints> _currentInstance;
};
