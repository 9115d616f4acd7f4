#pragma once

#include "engine/core/Vector.h"

#include <climits>

namespace Korvane::Building {

// One answer of the nearest-pair search: where the nearest registered magnet sits, which of
// the requester's magnets pairs with it, and their Manhattan distance in thousandths of a
// metre. INT_MAX means no pair: it never snaps.
struct MagnetPair {
    static constexpr int kNoPair = INT_MAX;
    engine::Vector3 position{};
    int index = 0;
    int distance = kNoPair;

    bool operator==(const MagnetPair&) const = default;
};

} // namespace Korvane::Building
