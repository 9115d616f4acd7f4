#pragma once

#include "engine/core/Component.h"

// Sets the frame's loop up when it starts: the default loop, or the default with the
// particle update moved from before to after the late update.
class ChangePlayerLoop : public engine::Component {
public:
    bool defaultLoop = true;
    void Start() override;
};
