/*
 * Answers where a bot could go, using the Points of the one list that `_instance` holds. Awake
 * always takes that slot, OnEnable takes it only when it is empty, and OnDisable empties it. The
 * searches read the slot on each call, skip entries whose transform is gone, and end in NoPoint
 * when nothing is left to return.
 */
#include "actors/bots/AttentionPoints.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <cmath>

using namespace engine;

namespace {

float Manhattan(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

} // namespace

void AttentionPoints::Awake() {
    _instance = Ref<AttentionPoints>(this);
}

void AttentionPoints::OnEnable() {
    if (!_instance.get()) _instance = Ref<AttentionPoints>(this);
}

void AttentionPoints::OnDisable() {
    // Whichever list goes away, the scene has none until another one wakes or is enabled.
    _instance = Ref<AttentionPoints>();
}

Transform* AttentionPoints::NoPoint(const char* search) {
    if (!_warned) {
        _warned = true;
        Log::Warning(std::string("AttentionPoints.") + search +
                     ": no usable attention point in the scene; the bot stands where it is");
    }
    return nullptr;
}

Transform* AttentionPoints::GetRandom() {
    AttentionPoints* list = Instance();
    if (!list || list->Points.empty()) return NoPoint("GetRandom");
    // The empty check above keeps this range from being 0 to 0. A drawn slot whose transform is
    // gone is not drawn again: the call ends in NoPoint even if other slots are usable.
    Transform* point =
        list->Points[static_cast<size_t>(Random::Range(0, static_cast<int>(list->Points.size())))].get();
    return point ? point : NoPoint("GetRandom");
}

Transform* AttentionPoints::GetNearest(const Vector3& position) {
    AttentionPoints* list = Instance();
    if (!list) return NoPoint("GetNearest");
    Transform* best = nullptr;
    float bestDistance = 0;
    // The test runs before the decrement, so three points are visited as 2, 1, 0 and an empty list
    // skips the loop without wrapping the unsigned index.
    for (size_t i = list->Points.size(); i-- > 0;) {
        Transform* point = list->Points[i].get();
        if (!point) continue;
        const float distance = Manhattan(point->position(), position);
        if (!best || distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best ? best : NoPoint("GetNearest");
}

Transform* AttentionPoints::GetFarest(const Vector3& position) {
    AttentionPoints* list = Instance();
    if (!list) return NoPoint("GetFarest");
    Transform* best = nullptr;
    float bestDistance = 0;
    for (size_t i = list->Points.size(); i-- > 0;) {
        Transform* point = list->Points[i].get();
        if (!point) continue;
        const float distance = Manhattan(point->position(), position);
        // Starting from 0, the strict comparison never accepts a point at the asked position.
        // Distances 0 and 4 give the second point; a lone 0 gives none.
        if (distance > bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best ? best : NoPoint("GetFarest");
}
