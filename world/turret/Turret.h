#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

// The turret's on/off flag: on while a character sits in it.
class Turret : public engine::Component {
public:
    bool isActivated = false;
    engine::Event<> OnActivated;

    void Activate() {
        isActivated = true;
        OnActivated.Invoke();
    }
    void Deactivate() { isActivated = false; }
};
