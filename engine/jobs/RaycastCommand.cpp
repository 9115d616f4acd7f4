/*
 * Runs batches of physics queries at once on the calling thread and writes the hits into a
 * caller's buffer, a fixed block of maxHits slots for each command. Both ScheduleBatch methods
 * wait for the dependency, check the buffers, then query command by command. The handle they
 * return is already complete, also when a check fails and nothing is written.
 */
#include "engine/jobs/RaycastCommand.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

namespace engine {

namespace {
bool FitsResults(int commands, int maxHits, int results, const char* what) {
    if (maxHits < 1) {
        Log::Error(fmt::format("{}: maxHits must be at least 1", what));
        return false;
    }
    // The product is taken in 64 bits because it can pass the int range: 50,000 commands with
    // 50,000 hits need 2,500,000,000 slots. An empty batch needs 0 and fits any buffer.
    if (static_cast<long long>(commands) * maxHits > results) {
        Log::Error(fmt::format("{}: {} commands with {} hits each need {} results, the buffer holds {}", what,
                               commands, maxHits, static_cast<long long>(commands) * maxHits, results));
        return false;
    }
    return true;
}
} // namespace

JobHandle RaycastCommand::ScheduleBatch(const NativeArray<RaycastCommand>& commands,
                                        NativeArray<RaycastHit>& results, int, int maxHits,
                                        JobHandle dependsOn) {
    // The commands may come from a job: it finishes before the world is read.
    dependsOn.Complete();
    if (!commands.IsCreated() || !results.IsCreated()) return JobHandle();
    if (!FitsResults(commands.Length(), maxHits, results.Length(), "RaycastCommand.ScheduleBatch"))
        return JobHandle();
    for (int i = 0; i < commands.Length(); ++i) {
        const RaycastCommand& command = commands[i];
        // With maxHits 4, command 2 owns slots 8 to 11. FitsResults has made sure that the block
        // lies inside the buffer.
        std::span<RaycastHit> slots = results.AsSpan().subspan(
            static_cast<size_t>(i) * static_cast<size_t>(maxHits), static_cast<size_t>(maxHits));
        // The number of hits is not returned to the caller, so an empty slot is the end mark; hits
        // left from an earlier batch would otherwise read as new ones.
        for (RaycastHit& slot : slots)
            slot = RaycastHit{};
        const QueryParameters& q = command.queryParameters;
        Physics::RaycastSorted(command.from, command.direction, slots, command.distance, q.layerMask,
                               q.hitTriggers, q.hitBackfaces);
    }
    return JobHandle();
}

JobHandle OverlapSphereCommand::ScheduleBatch(const NativeArray<OverlapSphereCommand>& commands,
                                              NativeArray<ColliderHit>& results, int, int maxHits,
                                              JobHandle dependsOn) {
    dependsOn.Complete();
    if (!commands.IsCreated() || !results.IsCreated()) return JobHandle();
    if (!FitsResults(commands.Length(), maxHits, results.Length(), "OverlapSphereCommand.ScheduleBatch"))
        return JobHandle();
    // One scratch list serves every command, its size capping the hits at maxHits.
    std::vector<Collider*> found(static_cast<size_t>(maxHits));
    for (int i = 0; i < commands.Length(); ++i) {
        const OverlapSphereCommand& command = commands[i];
        const QueryParameters& q = command.queryParameters;
        int count =
            Physics::OverlapSphereNonAlloc(command.point, command.radius, found, q.layerMask, q.hitTriggers);
        for (int k = 0; k < maxHits; ++k) {
            // The index cannot overflow, since FitsResults has bounded it by the buffer's int
            // length.
            ColliderHit& slot = results[i * maxHits + k];
            // Entries from count on may still hold an earlier command's colliders, so they are
            // written as null.
            slot.collider = k < count ? found[static_cast<size_t>(k)] : nullptr;
        }
    }
    return JobHandle();
}

} // namespace engine
