/*
 * Runs two ad services behind one interface: a simulation paced by the real-time clock and a fake
 * driven by its caller. In the simulation, Initialize, StartLoading and Show only set deadlines;
 * Update, polled once a frame, notices when they pass. Each kind therefore cycles from loading to
 * ready to shown, and CloseAd starts the next load. Events are raised synchronously, so a handler
 * may call back into the service: state is changed before an event goes out, and _showing is read
 * again after OnEarned.
 */
#include "engine/platform/AdService.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine {

std::string_view ToString(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded" : "interstitial";
}

bool AdUnits::IsValidId(std::string_view id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// ---- SimulatedAdService -------------------------------------------------------------------------

SimulatedAdService::SimulatedAdService(SimulatedAdOptions options) : _options(options) {}

// Takes an open panel down without raising OnClosed.
SimulatedAdService::~SimulatedAdService() {
    if (_showing && _presenter) _presenter->Close();
}

// Rejected ids leave both flags false, so a later call with valid ones still starts the service.
// Even with a delay of 0, OnInitialized waits for the next Update.
void SimulatedAdService::Initialize(const AdUnits& units) {
    if (_initializing || _initialized) return;
    if (!units.valid()) {
        Log::Warning(
            fmt::format("Simulated ads not started: the ad unit ids \"{}\" and \"{}\" must each be 16 "
                        "lowercase hexadecimal characters",
                        units.interstitial, units.rewarded));
        return;
    }
    _units = units;
    _initializing = true;
    _initializedAt = Time::realtimeAsDouble() + std::max(0.0, _options.initializeDelay);
}

void SimulatedAdService::StartLoading(AdKind kind, double now) {
    Slot& slot = SlotOf(kind);
    slot.loading = true;
    // With a delay of 3 and now at 10, the first Update at 13 or later makes the ad ready. A
    // negative delay counts as 0.
    slot.readyAt = now + std::max(0.0, _options.loadDelay);
}

void SimulatedAdService::Update() {
    const double now = Time::realtimeAsDouble();
    if (_initializing && now >= _initializedAt) {
        _initializing = false;
        _initialized = true;
        Log::Info("Simulated ads initialised");
        StartLoading(AdKind::Interstitial, now);
        StartLoading(AdKind::Rewarded, now);
        OnInitialized.Invoke();
    }
    // Runs after the start-up step with the same `now`, so a load delay of 0 makes both ads ready
    // in the Update that initialises.
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        Slot& slot = SlotOf(kind);
        if (!slot.loading || now < slot.readyAt) continue;
        slot.loading = false;
        slot.ready = true;
        OnReadyChanged.Invoke(kind, true);
        OnLoaded.Invoke(kind);
    }
    if (!_showing) return;
    // Closable at 25 and now at 22.5 leaves 2.5 seconds; from 25 on it stays at 0 and the ad can
    // be closed.
    _panel.secondsLeft = std::max(0.0, _closableAt - now);
    _panel.canClose = _panel.secondsLeft <= 0;
    // The reward is earned by watching to the end, whether or not the player closes at once.
    if (_panel.canClose && _panel.kind == AdKind::Rewarded && !_earned) {
        // Set before the event, so a handler that calls RequestClose doesn't earn the reward
        // twice.
        _earned = true;
        OnEarned.Invoke();
    }
    // An OnEarned handler may have closed the ad; going on would refresh a closed panel or close
    // the ad a second time.
    if (!_showing) return;
    if (_presenter) {
        _presenter->Refresh(_panel);
    } else if (_panel.canClose) {
        CloseAd(now);
    }
}

bool SimulatedAdService::Show(AdKind kind) {
    Slot& slot = SlotOf(kind);
    if (!_initialized || _showing || !slot.ready) return false;
    const double now = Time::realtimeAsDouble();
    double seconds =
        std::max(0.0, kind == AdKind::Rewarded ? _options.rewardedSeconds : _options.interstitialSeconds);
    slot.ready = false;
    _showing = true;
    _earned = false;
    _closableAt = now + seconds;
    _panel = SimulatedAdPanel{};
    _panel.kind = kind;
    _panel.unitId = kind == AdKind::Rewarded ? _units.rewarded : _units.interstitial;
    _panel.secondsLeft = seconds;
    _panel.canClose = seconds <= 0;
    Log::Info(fmt::format("Simulated {} ad shown", ToString(kind)));
    OnReadyChanged.Invoke(kind, false);
    if (_presenter) _presenter->Open(_panel);
    OnOpened.Invoke(kind);
    return true;
}

// Reads the clock itself, so it can succeed before Update has seen the countdown end. The reward
// is then paid here, which keeps OnEarned ahead of OnClosed.
bool SimulatedAdService::RequestClose() {
    if (!_showing) return false;
    const double now = Time::realtimeAsDouble();
    if (now < _closableAt) return false;
    if (_panel.kind == AdKind::Rewarded && !_earned) {
        _earned = true;
        OnEarned.Invoke();
        if (!_showing) return true;
    }
    CloseAd(now);
    return true;
}

// _showing drops before OnClosed, so a handler may show the other kind at once if it is ready;
// this kind must first load again.
void SimulatedAdService::CloseAd(double now) {
    AdKind kind = _panel.kind;
    _showing = false;
    if (_presenter) _presenter->Close();
    StartLoading(kind, now);
    OnClosed.Invoke(kind);
}

// Swapping during an ad moves the panel to the new presenter while the countdown runs on. Passing
// null leaves Update to close the ad.
void SimulatedAdService::SetPresenter(std::unique_ptr<SimulatedAdPresenter> presenter) {
    if (_showing && _presenter) _presenter->Close();
    _presenter = std::move(presenter);
    if (_showing && _presenter) _presenter->Open(_panel);
}

// ---- ScriptedAdService --------------------------------------------------------------------------

void ScriptedAdService::Initialize(const AdUnits& units) {
    // Repeated calls are counted and replace the ids, which are not validated here.
    ++_initializeCount;
    _units = units;
}

bool ScriptedAdService::ShowInterstitial() {
    _showRequests.push_back(AdKind::Interstitial);
    return _ready[0];
}

bool ScriptedAdService::ShowRewarded() {
    _showRequests.push_back(AdKind::Rewarded);
    return _ready[1];
}

void ScriptedAdService::ReportInitialized() {
    _initialized = true;
    OnInitialized.Invoke();
}

void ScriptedAdService::ReportLoaded(AdKind kind) {
    // If the flag was already true this raises nothing, yet OnLoaded still follows.
    SetReady(kind, true);
    OnLoaded.Invoke(kind);
}

void ScriptedAdService::SetReady(AdKind kind, bool ready) {
    if (Flag(kind) == ready) return;
    Flag(kind) = ready;
    OnReadyChanged.Invoke(kind, ready);
}

void ScriptedAdService::ReportOpened(AdKind kind) {
    // The ready flag stays as it was; the caller clears it through SetReady.
    _showing = true;
    OnOpened.Invoke(kind);
}

void ScriptedAdService::ReportEarned() {
    OnEarned.Invoke();
}

void ScriptedAdService::ReportClosed(AdKind kind) {
    _showing = false;
    OnClosed.Invoke(kind);
}

} // namespace engine
