#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

namespace engine {
class Text;
}

namespace Korvane::UI {

// A debug read-out of the bot count. The game does not show it; it is kept for builds
// that want the number on screen.
class BotsCountUI : public Behaviour {
public:
    static constexpr const char* kFormat = "Remove in release. Bots: {0} / {1}";

    Ref<Text> _countTMP;

    void Update() override;
};

} // namespace Korvane::UI
