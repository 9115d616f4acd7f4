#pragma once

#include "engine/async/Behaviour.h"

namespace Korvane {

// The rewarded confirmation panel: Agree asks for a rewarded ad and closes the panel once
// its reward is earned; Close closes it.
class PurchasePanelRewarded : public engine::Behaviour {
public:
    void Agree();
    void Close();
};

} // namespace Korvane
