#include "character/player/CharSpawnPoints.h"

#include "engine/core/Random.h"

using namespace engine;

void CharSpawnPoints::EnableThis() {
    _currentInstance.KeepLast(*this);
}

Transform* CharSpawnPoints::GetZeroPoint() {
    CharSpawnPoints* set = CurrentInstance();
    if (!set || set->_points.empty()) return nullptr;
    return set->_points.front().get();
}

Transform* CharSpawnPoints::GetRandomPoint() {
    CharSpawnPoints* set = CurrentInstance();
    if (!set || set->_points.empty()) return nullptr;
    // Any index of the set, the last one included; the previous pick may repeat.
    return set->_points[static_cast<size_t>(Random::Range(0, static_cast<int>(set->_points.size())))].get();
}
