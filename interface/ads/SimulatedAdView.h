#pragma once

#include "engine/async/Behaviour.h"
#include "engine/platform/AdService.h"

#include <memory>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Korvane {

// The full-screen panel that shows the simulated advertisement in a window: it says
// plainly that the ad is simulated, counts down until it may be closed and offers the
// close button. The panel is off while no ad is on screen. Where the game has a window it
// puts itself in front of the simulated ad service when it starts; headless, the service
// closes its ads by itself.
class SimulatedAdView : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> _panel;
    engine::Ref<engine::Text> _title;
    engine::Ref<engine::Text> _detail;
    engine::Ref<engine::Text> _countdown;
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::Text> _closeLabel;

    void Show(const engine::SimulatedAdPanel& panel);
    void Refresh(const engine::SimulatedAdPanel& panel);
    void Hide();

    // What the close button does: asks the simulated service to close its ad.
    static void RequestClose();

    bool isShowing() const;

    void Awake() override;
    void Start() override;

    // The presenter the simulated service draws through, showing the panel on `view`.
    static std::unique_ptr<engine::SimulatedAdPresenter> MakePresenter(SimulatedAdView& view);
};

} // namespace Korvane
