#pragma once

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "world/zones/AvailableZoneDetector.h"

namespace Korvane {
class TitanController;
}

namespace content {

// A titan's place in the bay, on the titan itself. A titan stays where the player leaves it,
// standing on the ground under it (it is not parked in the air when left mid-jump); one that
// leaves the legal play area (flown over a wall, thrown clear of the floor) goes back to its
// place, ridden or not, and so does one left over no ground at all or with its pad in a wall.
// It counts the legal volumes as the player's body does, and gives the same second of grace.
class TitanBay : public AvailableZoneDetector {
public:
    engine::Ref<Korvane::TitanController> _titan;
    engine::Vector3 _place;
    engine::Quaternion _facing = engine::Quaternion::identity;
    // The lowest ground of the level (the pit's floor): a titan left above nothing higher
    // than this has no floor under it.
    float _lowestGround = 0;

    void Start() override;
    void ProcessExitZone() override;

    // Puts the titan in its place, at rest: standing there when parked, hovering when ridden.
    void ReturnToBay();

private:
    engine::Routine Grace();
    // On leaving: down onto the ground straight below; back to the bay if there is none, or if
    // its boarding pad ended up in a wall or off the floor, where no player could walk into it.
    void SetDown();
    bool PadReachable() const;

    engine::Subscription _left;
};

} // namespace content
