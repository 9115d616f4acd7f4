#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

// Plays its feedback shortly after the scene starts: two frames after its own start, so
// that everything it shows has settled in.
class PlayOnStart : public Behaviour {
public:
    Ref<FeedbackPlayer> _player;

    void Awake() override;
    void Start() override;

private:
    Routine PlayLater();
};

} // namespace Korvane
