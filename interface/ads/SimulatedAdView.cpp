/*
 * Connects the simulated ad service to a panel through a presenter. Start installs the presenter,
 * and the service then drives the view through Show, Refresh and Hide. The close button only sends
 * a request to the service; the panel goes off when the presenter's Close arrives. Everything
 * displayed comes from the SimulatedAdPanel passed in, so the view keeps no ad state of its own.
 */
#include "interface/ads/SimulatedAdView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

using namespace engine;

namespace Korvane {

namespace {

// Forwards the service's calls to the view. The presenter is handed over to the service, so it
// looks its view up on each call and does nothing when there is none.
class ViewPresenter final : public SimulatedAdPresenter {
public:
    explicit ViewPresenter(SimulatedAdView& view) : _view(&view) {}
    void Open(const SimulatedAdPanel& panel) override {
        if (SimulatedAdView* view = _view.get()) view->Show(panel);
    }
    void Refresh(const SimulatedAdPanel& panel) override {
        if (SimulatedAdView* view = _view.get()) view->Refresh(panel);
    }
    void Close() override {
        if (SimulatedAdView* view = _view.get()) view->Hide();
    }

private:
    Ref<SimulatedAdView> _view;
};

} // namespace

std::unique_ptr<SimulatedAdPresenter> SimulatedAdView::MakePresenter(SimulatedAdView& view) {
    return std::make_unique<ViewPresenter>(view);
}

void SimulatedAdView::Awake() {
    if (_closeButton) _closeButton->onClick.AddListener(this, [] { RequestClose(); });
}

void SimulatedAdView::Start() {
    auto* render = World::Current().FindSystem<RenderSystem>();
    // The cast yields null for any other ad service, and then no presenter is installed.
    auto* simulated = dynamic_cast<SimulatedAdService*>(&Services::Current().ads());
    if (render && render->hasWindow() && simulated) simulated->SetPresenter(MakePresenter(*this));
}

bool SimulatedAdView::isShowing() const {
    return _panel && _panel->activeSelf();
}

void SimulatedAdView::RequestClose() {
    if (auto* simulated = dynamic_cast<SimulatedAdService*>(&Services::Current().ads()))
        simulated->RequestClose();
}

void SimulatedAdView::Show(const SimulatedAdPanel& panel) {
    if (_panel) _panel->SetActive(true);
    if (_title) _title->SetText(panel.title);
    if (_detail)
        _detail->SetText(fmt::format(
            "{} ad, unit {}", panel.kind == AdKind::Rewarded ? "Rewarded" : "Interstitial", panel.unitId));
    // Sets the countdown and the button at once, so nothing from the previous ad stays on screen.
    Refresh(panel);
}

void SimulatedAdView::Refresh(const SimulatedAdPanel& panel) {
    // Rounding up keeps at least 1 on display until the time is out: 2.1 s reads 3 and 0.2 s reads
    // 1. A negative rest counts as 0.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, panel.secondsLeft)));
    if (_countdown)
        _countdown->SetText(panel.canClose ? std::string("The ad is over")
                                           : fmt::format("The ad ends in {} s", seconds));
    if (_closeButton) _closeButton->SetInteractable(panel.canClose);
    if (_closeLabel) _closeLabel->SetText(panel.canClose ? "Close" : fmt::format("Close ({})", seconds));
}

void SimulatedAdView::Hide() {
    if (_panel) _panel->SetActive(false);
}

} // namespace Korvane
