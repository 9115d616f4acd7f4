#pragma once

#include "engine/core/Vector.h"

namespace content {

// The sentry yard in the north-west: two AI-aimed guns on posts watch a marked square and
// fire at the player while it is inside.
struct SentriesLayout {
    static constexpr engine::Vector3 kYard{-22, 0, 30};
    static constexpr engine::Vector3 kYardSize{8, 3, 8};
    static constexpr engine::Vector3 kHitscanPost{-26, 0, 35};
    static constexpr engine::Vector3 kMissilePost{-18, 0, 35};
    static constexpr float kPostHeight = 2.2f;
    // How often the yard hands the player to the hitscan sentry again (one target, one shot).
    static constexpr float kRetargetSeconds = 1.5f;
    static constexpr int kHitscanDamage = 8;
};

// The yard, its volume and the two sentries, with the level's mechanisms (built after them).
void BuildSentries();

} // namespace content
