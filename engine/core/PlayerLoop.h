#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The named steps of the frame that may move between the two phases around
// LateUpdate: "pre-late-update" runs after the animation step and before LateUpdate,
// "post-late-update" after LateUpdate and the IK solvers. Systems look their steps up
// here each frame, so a changed loop takes effect on the next frame.
struct PlayerLoop {
    static constexpr std::string_view kParticleBeginUpdate = "ParticleSystemBeginUpdateAll";
    static constexpr std::string_view kParticleEndUpdate = "ParticleSystemEndUpdateAll";

    std::vector<std::string> preLateUpdate;
    std::vector<std::string> postLateUpdate;

    static PlayerLoop Default() {
        PlayerLoop loop;
        loop.preLateUpdate = {std::string(kParticleBeginUpdate)};
        loop.postLateUpdate = {std::string(kParticleEndUpdate)};
        return loop;
    }
    static bool Contains(const std::vector<std::string>& phase, std::string_view step) {
        return std::find(phase.begin(), phase.end(), step) != phase.end();
    }
    bool operator==(const PlayerLoop&) const = default;
};

} // namespace engine
