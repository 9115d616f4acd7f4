#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class OutlineHighlight;
}

// Switches an outline on for a while; meant for scene events.
class TempHighlight final : public engine::Behaviour {
public:
    engine::Ref<engine::OutlineHighlight> _highlight;

    // A call while one runs restarts the wait: the outline stays on until `seconds`
    // (scaled time) after the last call.
    void EnableHighlight(float seconds);

private:
    engine::Routine Highlight(float seconds);
};
