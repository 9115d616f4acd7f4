#pragma once

#include "engine/core/Object.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane {

class Health;

// Turns a continuous source's per-frame shares (damage per second times the frame time)
// into whole points per target, carrying each target's fraction to its next frame. Without
// it a share below one point is lost every frame, so a 30 per second beam deals nothing at
// 60 frames a second and the damage depends on the frame rate.
class DamageCarry {
public:
    // The whole points `target` takes for `share` (may be 0); the fraction stays for it.
    int Take(Health& target, float share);
    void Clear() { _entries.clear(); }
    // The fraction waiting for `target` (0 when it has none).
    float Pending(const Health& target) const;

private:
    struct Entry {
        Ref<Health> target;
        float fraction = 0;
    };
    std::vector<Entry> _entries;
};

} // namespace Korvane
