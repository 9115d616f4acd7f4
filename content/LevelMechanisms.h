#pragma once

#include "engine/core/Vector.h"

#include <array>

namespace content {

// Where the level's mechanisms are, for the player, the tests and the docs.
struct MechanismsLayout {
    // The delivery task: three crates near the east steps, a bay in the south-east yard.
    static constexpr const char* kCrateId = "crate";
    static constexpr std::array<engine::Vector3, 3> kCrates{
        engine::Vector3(8, 0.5f, -6), engine::Vector3(9.5f, 0.5f, -6), engine::Vector3(11, 0.5f, -6)};
    static constexpr engine::Vector3 kBay{16, 0, -10}; // on the ground, the volume rises from it
    static constexpr engine::Vector3 kBaySize{3, 1.5f, 3};
    static constexpr int kDeliveries = 3;
    static constexpr const char* kDeliverySaveId = "deliveryBay";
    // The nook in the south-east corner: walls at x 22 and z -13, its gate between x 24 and 26.
    static constexpr float kNookWestX = 22, kNookNorthZ = -13;
    static constexpr engine::Vector3 kGate{25, 1.25f, -13};
    static constexpr engine::Vector3 kGateSize{2, 2.5f, 0.3f};
    // Inside the nook: the button to click and where its prop appears.
    static constexpr engine::Vector3 kButton{27, 0.6f, -17};
    static constexpr engine::Vector3 kRewardSpawn{25, 1.5f, -16.5f};
    // The pad that sends the player to a random spawn point.
    static constexpr engine::Vector3 kTeleportPad{-16, 0, -8};
    // The hint shown near the rail's start, and the distance at which it opens.
    static constexpr engine::Vector3 kRailHint{0, 1, 7};
    static constexpr float kRailHintRadius = 3;
    static constexpr const char* kRailHintSaveId = "hintRail";
    // The bands that move the player between the south and the north zone.
    static constexpr float kToSouthZ = 29, kToNorthZ = 32;
    // The legal play area: the level inside its walls, from below the pit's floor up to
    // kLegalTop; above it, each zone adds the heights over its own part.
    static constexpr float kLegalBottom = -8, kLegalTop = 14;
};

// The physics layers of the legal play area (layer 4 on, 2 off), touched by the player and the
// props. The titans' layer joins them when the titans are built, after this: calling it again
// then would leave the titans out.
void SetUpPlayAreaLayers();

// Builds the mechanisms into the open scene, after the level and the player: the delivery task
// and its gate, the button in the nook, the teleport pad, the rail hint, the two play zones and
// the legal play area, with detectors on the player and on every loose prop.
void BuildLevelMechanisms();

} // namespace content
