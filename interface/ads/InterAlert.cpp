/*
 * Runs the unfolding of the panel and the wait for the ad on the same frame time, then requests
 * the interstitial and destroys its object in one step.
 */
#include "interface/ads/InterAlert.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "interface/ads/AdsInit.h"

using namespace engine;

namespace Korvane {

void InterAlert::Awake() {
    if (!allowedAd) {
        Log::Info("AD NOT ALLOWED");
        Object::Destroy(gameObject());
    }
    World::Current().DontDestroyOnLoad(gameObject());
    // Starts flat, with height 0 and full width, until Update applies the curve.
    if (_panel) _panel->SetLocalScale(Vector3(1, 0, 1));
}

void InterAlert::Update() {
    // Over the default 5 seconds the curve is read from 0 to about 15.
    _curveX += Time::deltaTime() * 3;
    if (_panel) _panel->SetLocalScale(Vector3(1, _scaleCurve.Evaluate(_curveX), 1));
    _seconds -= Time::deltaTime();
    if (_seconds <= 0) ShowInter();
}

void InterAlert::ShowInter() {
    if (_isShowed) return;
    Network::AdsInit::ShowInterstitialS();
    Object::Destroy(gameObject());
}

} // namespace Korvane
