#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

// The on-screen ultimate button: its own object is active exactly while a current ultimate
// exists.
class UltimateButton : public Component {
public:
    void Awake() override;
    void OnEnable() override;
    void Show();
    void Hide();

private:
    Connection _set;
    Connection _remove;
};

} // namespace Korvane
