/*
 * Gathers ray requests during a frame and answers them in one go at its end. Schedule queues a
 * request and returns a ticket made of a batch number and an index; OnEndOfFrame casts the queue
 * in order, so that index also finds the answer. Result accepts a ticket only while its batch is
 * the last one completed.
 */
#include "engine/ik/GroundProbes.h"

#include "engine/physics/Physics.h"

namespace engine {

namespace {

bool PhysicsRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                GroundProbeHit& out) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, direction, hit, maxDistance, layerMask, QueryTriggerInteraction::Ignore))
        return false;
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    return true;
}

} // namespace

GroundProbes::GroundProbes(World&) : _raycaster(PhysicsRay) {}

void GroundProbes::SetRaycaster(Raycaster raycaster) {
    _raycaster = raycaster ? std::move(raycaster) : Raycaster(PhysicsRay);
}

GroundProbes::Ticket GroundProbes::Schedule(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask) {
    _pending.push_back(Request{origin, direction.Normalized(), maxDistance, layerMask});
    return Ticket{_pendingBatch, static_cast<int>(_pending.size()) - 1};
}

const GroundProbeHit* GroundProbes::Result(const Ticket& ticket) const {
    if (!ticket || ticket.batch != _completedBatch) return nullptr;
    if (static_cast<size_t>(ticket.index) >= _results.size()) return nullptr;
    return &_results[static_cast<size_t>(ticket.index)];
}

void GroundProbes::OnEndOfFrame() {
    // With nothing queued the old results stay, and their tickets remain readable until a later
    // batch runs.
    if (_pending.empty()) return;
    _results.assign(_pending.size(), GroundProbeHit{});
    for (size_t i = 0; i < _pending.size(); ++i) {
        const Request& r = _pending[i];
        GroundProbeHit& out = _results[i];
        out.hit = _raycaster(r.origin, r.direction, r.maxDistance, r.layerMask, out);
        // A raycaster may write to out and still report a miss, so the partial data is wiped.
        if (!out.hit) out = GroundProbeHit{};
    }
    _pending.clear();
    // After the first batch this leaves 1 completed and 2 pending.
    _completedBatch = _pendingBatch++;
    ++_batchesRun;
}

} // namespace engine
