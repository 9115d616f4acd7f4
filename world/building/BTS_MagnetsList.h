#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"
#include "engine/core/Vector.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/NativeArray.h"
#include "world/building/MagnetPair.h"

#include <span>
#include <vector>

namespace engine {
class Transform;
}

namespace Korvane::Building {

class BTS_LocalMagnet;

// Positions as three planes (all x, then all y, then all z) in one buffer, so the distance
// loop runs over plain float arrays.
struct MagnetPlanes {
    engine::NativeArray<float> planes;
    int capacity = 0;
    explicit MagnetPlanes(int length = 0) : planes(3 * length), capacity(length) {}
    void Set(int i, const engine::Vector3& p) {
        planes[i] = p.x;
        planes[capacity + i] = p.y;
        planes[2 * capacity + i] = p.z;
    }
    engine::Vector3 Get(int i) const { return {planes[i], planes[capacity + i], planes[2 * capacity + i]}; }
    const float* x() const { return planes.data(); }
    const float* y() const { return planes.data() + capacity; }
    const float* z() const { return planes.data() + 2 * capacity; }
    bool IsCreated() const { return planes.IsCreated(); }
    void Dispose() { planes.Dispose(); }
};

// The brute-force nearest pair (registered magnet, requester magnet) by Manhattan distance,
// on a worker. Ties keep the lowest registered index, then the lowest requester index.
struct FindNearestPairJob {
    MagnetPlanes mainMagnets;
    int magnetsCount = 0;
    MagnetPlanes tempMagnets;
    int tempMagnetsCount = 0;
    // Registered index, requester index, distance in thousandths.
    engine::NativeArray<int> nearestPair;

    void Execute();
};

// The scene's registry of magnets that stay put, and the one place the nearest-pair search
// is scheduled from. At most one search runs; the main thread writes the position buffers
// only while none does.
class BTS_MagnetsList final : public engine::Behaviour {
public:
    static constexpr int kMaxMagnets = 512;
    static constexpr int kMaxTempMagnets = 64;
    // Magnets this close (Manhattan, metres) to an active one are parked.
    static constexpr float kMergeDistance = 0.2f;

    static BTS_MagnetsList* Instance() { return instance->get(); }

    // Starts registering `magnets` on the instance without waiting; nothing without one.
    static void AddMagnetsS(const std::vector<engine::Ref<BTS_LocalMagnet>>& magnets);
    // The nearest pair for `requester` (the no-pair result without an instance). The
    // positions are copied before the first wait, so they need to last only for the call.
    static engine::Task<MagnetPair> GetNearestMagnetS(std::span<const engine::Vector3> requester);

    engine::Task<> AddMagnets(std::vector<engine::Ref<BTS_LocalMagnet>> magnets);
    engine::Task<MagnetPair> GetNearestMagnet(std::span<const engine::Vector3> requester);
    void RemoveMagnets(const std::vector<const engine::Transform*>& magnets);
    // The active magnet nearest to `point` (first strict minimum), or none.
    engine::Transform* GetNearestMagnet(const engine::Vector3& point) const;

    int activeCount() const { return static_cast<int>(_activeMagnets.size()); }
    int disabledCount() const { return static_cast<int>(_disabledMagnets.size()); }
    engine::Transform* active(int i) const { return _activeMagnets[static_cast<size_t>(i)].ref.get(); }
    // Entries of the position buffer the search reads.
    int searchedCount() const { return _lastMagnet; }
    bool isJobRunning() const { return !_isJobCompleted; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Entry {
        engine::Ref<engine::Transform> ref;
        const engine::Transform* id = nullptr;
    };

    static inline engine::Static<engine::Ref<BTS_MagnetsList>> instance;

    MagnetPair NoPair() const;
    // Collects a finished search into the cache; true once no search runs.
    bool Collect();
    engine::Task<> WaitForNoJob();
    void RewritePositions();
    engine::Task<> CheckActiveMagnets();
    bool NearActive(const engine::Vector3& position) const;

    std::vector<Entry> _activeMagnets;
    std::vector<Entry> _disabledMagnets;
    MagnetPlanes MagnetsPositions;
    MagnetPlanes TempMagnetsPositions;
    engine::NativeArray<int> _nearestPair;
    MagnetPair _cachedNearestPair;
    bool _isJobCompleted = true;
    int _lastMagnet = 0;
    int _lastTempMagnet = 0;
    engine::JobHandle findNearestPairJobHandle;
    bool _isWaitingForCheck = false;
    bool _warnedMagnets = false;
    bool _warnedTempMagnets = false;
    engine::Connection _onDestroyMagnets;
};

} // namespace Korvane::Building
