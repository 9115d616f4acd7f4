#pragma once

#include "engine/core/Vector.h"
#include "engine/core/World.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct GroundProbeHit {
    bool hit = false;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

// The ground rays of the foot-grounding solvers: every ray asked for during a frame
// joins one batch that runs once, at the end of that frame; its results are read on
// the next frame. The rays ignore triggers.
class GroundProbes final : public WorldSystem {
public:
    using Raycaster = std::function<bool(const Vector3& origin, const Vector3& direction, float maxDistance,
                                         int layerMask, GroundProbeHit& hit)>;
    struct Ticket {
        uint64_t batch = 0;
        int index = -1;
        explicit operator bool() const { return index >= 0; }
    };

    explicit GroundProbes(World&);
    static GroundProbes& Current() { return World::Current().System<GroundProbes>(); }

    Ticket Schedule(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask);
    // The answer to a ticket of the last batch that ran; null while it has not run, or
    // when the ticket belongs to an older batch.
    const GroundProbeHit* Result(const Ticket& ticket) const;

    // Replaces the physics world's ray (tests, tools); an empty function restores it.
    void SetRaycaster(Raycaster raycaster);
    int batchesRun() const { return _batchesRun; }
    int lastBatchSize() const { return static_cast<int>(_results.size()); }

    void OnEndOfFrame() override;

private:
    struct Request {
        Vector3 origin;
        Vector3 direction;
        float maxDistance;
        int layerMask;
    };
    Raycaster _raycaster;
    std::vector<Request> _pending;
    std::vector<GroundProbeHit> _results;
    uint64_t _pendingBatch = 1;
    uint64_t _completedBatch = 0;
    int _batchesRun = 0;
};

} // namespace engine
