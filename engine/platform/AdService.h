#pragma once

#include "engine/core/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AdKind { Interstitial, Rewarded };

std::string_view ToString(AdKind kind);

// The two ad unit identifiers the service is started with.
struct AdUnits {
    std::string interstitial;
    std::string rewarded;

    // Exactly 16 lowercase hexadecimal characters.
    static bool IsValidId(std::string_view id);
    bool valid() const { return IsValidId(interstitial) && IsValidId(rewarded); }
};

// The advertising service as the game sees it. Every report is raised on the main thread,
// during a frame or inside the call that caused it, never from another thread.
class AdService {
public:
    virtual ~AdService() = default;

    // Starts the service; it reports OnInitialized when it is up and then loads one ad of each
    // kind. A second call is ignored.
    virtual void Initialize(const AdUnits& units) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual bool IsRewardedReady() const = 0;
    bool IsReady(AdKind kind) const {
        return kind == AdKind::Rewarded ? IsRewardedReady() : IsInterstitialReady();
    }
    // Shows a loaded ad; false (and nothing reported) when none is ready or an ad is on screen.
    virtual bool ShowInterstitial() = 0;
    virtual bool ShowRewarded() = 0;
    virtual bool IsShowing() const = 0;

    // Called once a frame on the main thread by the Services system.
    virtual void Update() {}

    // The service is up.
    Event<> OnInitialized;
    // A ready flag changed: true once an ad has loaded, false once it is shown.
    Event<AdKind, bool> OnReadyChanged;
    // An ad finished loading; its ready flag is already true.
    Event<AdKind> OnLoaded;
    // An ad went on screen, and left it.
    Event<AdKind> OnOpened;
    Event<AdKind> OnClosed;
    // The player earned the reward of the rewarded ad on screen: once per shown rewarded ad,
    // before its OnClosed.
    Event<> OnEarned;
};

// What the simulated service puts on screen while an ad runs.
struct SimulatedAdPanel {
    static constexpr std::string_view kTitle = "SIMULATED ADVERTISEMENT";

    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    // The label the panel must show, large.
    std::string title{kTitle};
    // Real seconds until the ad may be closed, counting down to 0.
    double secondsLeft = 0;
    // The close button works once the countdown is over.
    bool canClose = false;
};

// Implemented by the window's UI layer: draws the simulated ad as a full-screen panel that
// shows `title`, the countdown and a close button that calls SimulatedAdService::RequestClose.
class SimulatedAdPresenter {
public:
    virtual ~SimulatedAdPresenter() = default;
    virtual void Open(const SimulatedAdPanel& panel) = 0;
    // Every frame while the panel is open.
    virtual void Refresh(const SimulatedAdPanel& panel) = 0;
    virtual void Close() = 0;
};

// Timings of the simulated service, all in real seconds (the time scale does not slow them: ad
// breaks hold the game at a time scale of 0).
struct SimulatedAdOptions {
    double initializeDelay = 1;
    // From start-up, and again after each shown ad, until the next ad of that kind is ready.
    double loadDelay = 3;
    double interstitialSeconds = 5;
    double rewardedSeconds = 10;
};

// An honest stand-in for a real ad network: it initialises, loads, shows and rewards on the
// timings given, and in a window shows a panel that says plainly that it is simulated. With no
// presenter (headless) an ad closes itself when its countdown ends.
class SimulatedAdService final : public AdService {
public:
    explicit SimulatedAdService(SimulatedAdOptions options = {});
    ~SimulatedAdService() override;

    void Initialize(const AdUnits& units) override;
    bool IsInitialized() const override { return _initialized; }
    bool IsInterstitialReady() const override { return _slots[0].ready; }
    bool IsRewardedReady() const override { return _slots[1].ready; }
    bool ShowInterstitial() override { return Show(AdKind::Interstitial); }
    bool ShowRewarded() override { return Show(AdKind::Rewarded); }
    bool IsShowing() const override { return _showing; }
    void Update() override;

    void SetPresenter(std::unique_ptr<SimulatedAdPresenter> presenter);
    // The panel's close button. Refused (false) before the countdown is over.
    bool RequestClose();
    // The ad on screen, or null.
    const SimulatedAdPanel* panel() const { return _showing ? &_panel : nullptr; }
    const SimulatedAdOptions& options() const { return _options; }

private:
    struct Slot {
        bool loading = false;
        bool ready = false;
        double readyAt = 0;
    };
    bool Show(AdKind kind);
    void StartLoading(AdKind kind, double now);
    void CloseAd(double now);
    Slot& SlotOf(AdKind kind) { return _slots[kind == AdKind::Rewarded ? 1 : 0]; }

    SimulatedAdOptions _options;
    AdUnits _units;
    std::unique_ptr<SimulatedAdPresenter> _presenter;
    bool _initializing = false;
    bool _initialized = false;
    double _initializedAt = 0;
    Slot _slots[2];
    bool _showing = false;
    bool _earned = false;
    double _closableAt = 0;
    SimulatedAdPanel _panel;
};

// A fake for tests: it reports only what the test tells it to, when it tells it, and records
// what the game asked for.
class ScriptedAdService final : public AdService {
public:
    void Initialize(const AdUnits& units) override;
    bool IsInitialized() const override { return _initialized; }
    bool IsInterstitialReady() const override { return _ready[0]; }
    bool IsRewardedReady() const override { return _ready[1]; }
    // Recorded; true when the flag was set. Nothing is reported and no flag changes by itself.
    bool ShowInterstitial() override;
    bool ShowRewarded() override;
    bool IsShowing() const override { return _showing; }

    void ReportInitialized();
    // Sets the flag, then OnReadyChanged(kind, true) and OnLoaded(kind).
    void ReportLoaded(AdKind kind);
    // Sets the flag and raises OnReadyChanged when it changed.
    void SetReady(AdKind kind, bool ready);
    void ReportOpened(AdKind kind);
    void ReportEarned();
    void ReportClosed(AdKind kind);

    int initializeCount() const { return _initializeCount; }
    const AdUnits& units() const { return _units; }
    // Every show call, refused ones included, in order.
    const std::vector<AdKind>& showRequests() const { return _showRequests; }

private:
    bool& Flag(AdKind kind) { return _ready[kind == AdKind::Rewarded ? 1 : 0]; }

    AdUnits _units;
    int _initializeCount = 0;
    bool _initialized = false;
    bool _ready[2] = {false, false};
    bool _showing = false;
    std::vector<AdKind> _showRequests;
};

} // namespace engine
