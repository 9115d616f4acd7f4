#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"

#include <vector>

// The scene's list of places that bots walk to and flee to. The searches answer null
// when there is no usable point (no list, an empty list, or for GetFarest every point at
// the asked position); the first such answer logs a warning, later ones stay quiet.
class AttentionPoints : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> Points;

    static AttentionPoints* Instance() { return _instance.get().get(); }

    // A point drawn uniformly.
    static engine::Transform* GetRandom();
    // Smallest and largest Manhattan distance to `position`; GetFarest counts only
    // distances above 0. Among equal distances the highest index wins.
    static engine::Transform* GetNearest(const engine::Vector3& position);
    static engine::Transform* GetFarest(const engine::Vector3& position);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static engine::Transform* NoPoint(const char* search);

    static inline engine::Static<engine::Ref<AttentionPoints>> _instance;
    static inline engine::Static<bool> _warned{false};
};
