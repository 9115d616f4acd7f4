// The level's areas and the route through them, as later work (a piece put in the level, the
// windowed walk, the README's pictures) relies on them.
#include "content/LevelAreas.h"
#include "content/Layers.h"
#include "content/LevelMechanisms.h"
#include "content/Turret.h"
#include "content/Ultimates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/content/GameSession.h"

#include <algorithm>
#include <string>

using namespace engine;
using content::LevelArea;
using content::LevelAreas;
using content::testing::GameSession;

namespace {

// Distance over the ground, heights dropped. The point is projected on the segment and t clamped
// to its ends: for (3, 5, 4) and a segment from the origin to (10, 0, 0), t = 30 / 100 = 0.3, the
// nearest point is (3, 0, 0) and the result 4. The 1e-6 floor keeps a segment of no length from
// dividing by zero; t is then 0 and the distance is to a.
float DistanceToSegment(const Vector3& point, const Vector3& a, const Vector3& b) {
    const Vector3 p(point.x, 0, point.z), from(a.x, 0, a.z), to(b.x, 0, b.z);
    const Vector3 span = to - from;
    const float t =
        std::clamp(Vector3::Dot(p - from, span) / std::max(Vector3::Dot(span, span), 1e-6f), 0.0f, 1.0f);
    return (from + span * t - p).Magnitude();
}

// Borders count as inside and height is ignored.
bool Inside(const LevelArea& area, const Vector3& at) {
    return at.x >= area.minX && at.x <= area.maxX && at.z >= area.minZ && at.z <= area.maxZ;
}

TEST(LevelAreas, TheAreasLieApartInsideTheWallsAndEachIsSeenFromItsPointOnTheRoute) {
    for (const LevelArea* area : LevelAreas::kAreas) {
        SCOPED_TRACE(area->id);
        EXPECT_GE(area->minX, -30);
        EXPECT_LE(area->maxX, 30);
        EXPECT_GE(area->minZ, -20);
        EXPECT_LE(area->maxZ, 60);
        EXPECT_TRUE(Inside(*area, area->lookAt)) << "what its picture shows is in it";
        // A viewpoint has to be one of the route's own points, within a centimetre; lying on a leg
        // between two points is not enough.
        EXPECT_TRUE(std::any_of(LevelAreas::kRoute.begin(), LevelAreas::kRoute.end(), [&](const Vector3& p) {
            return Vector3::Distance(p, area->viewpoint) < 0.01f;
        })) << "its viewpoint is on the route";
        for (const LevelArea* other : LevelAreas::kAreas) {
            if (other == area) continue;
            // Strict comparisons let neighbours share an edge: with one area ending at x = 10 and
            // the next starting there, 10 < 10 is false and they do not overlap.
            const bool overlap = area->minX < other->maxX && other->minX < area->maxX &&
                                 area->minZ < other->maxZ && other->minZ < area->maxZ;
            EXPECT_FALSE(overlap) << other->id;
        }
    }
    // The route's order: the yard first, as the game starts there.
    EXPECT_EQ(LevelAreas::kRoute.front(), LevelAreas::kYard.viewpoint);
}

// The route a player (and the windowed walk) follows runs clear: nothing solid across it at
// body height, and it keeps off the pads and volumes that would take the walk over.
TEST(LevelAreas, TheRouteRunsClearOfWallsAndOfThePadsThatWouldTakeTheWalkOver) {
    GameSession g;
    g.Boot();
    // The sweep sees the default layer alone and skips triggers, so trigger volumes never block
    // it; the distance checks further down cover the places to avoid.
    const int solid = LayerMask::Layer(content::kDefaultLayer).value;
    for (size_t i = 1; i < LevelAreas::kRoute.size(); ++i) {
        const Vector3 from = LevelAreas::kRoute[i - 1], to = LevelAreas::kRoute[i];
        SCOPED_TRACE(std::to_string(i));
        RaycastHit hit;
        const Vector3 span = to - from;
        // With a radius of 0.35 the two sweeps cover heights 0.25 to 0.95 and 1.05 to 1.75 on a
        // level leg, low enough to meet a crate and high enough not to graze a floor at y = 0.
        for (float height : {0.6f, 1.4f}) {
            const Vector3 start(from.x, height, from.z);
            EXPECT_FALSE(Physics::SphereCast(start, 0.35f, span.Normalized(), hit, span.Magnitude(), solid,
                                             QueryTriggerInteraction::Ignore))
                << "blocked by " << (hit.collider ? hit.collider->gameObject().name() : std::string("?"));
        }
        // The clearance is in metres over the ground from the place's centre to the nearest point
        // of the leg, so a leg that passes close by midway fails even when both its ends are far
        // off.
        struct Keep {
            const char* what;
            Vector3 at;
            float clear;
        };
        // Where the layout gives a radius, the clearance is that radius plus a margin, so it
        // follows when the radius changes; the other two use a fixed 2 m.
        for (const Keep& keep : {Keep{"teleport pad", content::MechanismsLayout::kTeleportPad, 2.0f},
                                 Keep{"time shrine", content::UltimatesLayout::kTimeShrine,
                                      content::UltimatesLayout::kTimeShrineRadius + 1},
                                 Keep{"turret seat", content::TurretLayout::kSeatVolume, 2.0f},
                                 Keep{"rail hint", content::MechanismsLayout::kRailHint,
                                      content::MechanismsLayout::kRailHintRadius + 0.5f}})
            EXPECT_GT(DistanceToSegment(keep.at, from, to), keep.clear) << keep.what;
    }
}

} // namespace
