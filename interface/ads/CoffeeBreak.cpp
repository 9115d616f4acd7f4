/*
 * Opening the panel starts two things side by side, a backdrop fade and the Countdown coroutine,
 * and the coroutine alone moves the time scale. At its end control passes to AdsInit for the
 * interstitial, whose outcome is not awaited.
 */
#include "interface/ads/CoffeeBreak.h"

#include "engine/async/Waits.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "interface/ads/AdsInit.h"

#include <exception>
#include <fmt/format.h>

using namespace engine;

namespace Korvane {

namespace {
constexpr float kBackdropAlpha = 0.6f;
constexpr float kFadeSeconds = 0.5f;
constexpr int kStopDelayMs = 50;
constexpr int kTickMs = 1000;
} // namespace

void CoffeeBreak::OnEnable() {
    if (Image* back = _backImage.get()) {
        back->color = _clearBlack;
        // The tween works on a copied reference and checks it on each step, so an image that is
        // gone is skipped.
        Ref<Image> image = _backImage;
        Tweens::To<float>([image] { return image ? image->color.a : 0.0f; },
                          [image](float alpha) {
                              if (image) image->color.a = alpha;
                          },
                          kBackdropAlpha, kFadeSeconds)
            .SetUpdate(true)
            .SetTarget(*back);
    }
    Countdown().Forget(this);
}

Task<> CoffeeBreak::Countdown() {
    _currentDelay = _delay;
    // The waits here use real time, because at time scale 0 a scaled wait would not finish.
    co_await Delay(kStopDelayMs, DelayType::Realtime);
    Time::SetTimeScale(0);
    try {
        // With _delay at 3 the text reads 3, 2, 1 and the loop ends at 0; a delay below 1 goes
        // straight to the request.
        while (_currentDelay >= 1) {
            if (_timerText)
                _timerText->SetText(FormatTimeSpan(TimeSpan::FromSeconds(_currentDelay), kTimerFormat));
            co_await Delay(kTickMs, DelayType::Realtime);
            --_currentDelay;
        }
        Network::AdsInit::ShowInterstitialS();
        Time::SetTimeScale(1);
        gameObject().SetActive(false);
    } catch (const std::exception& error) {
        Time::SetTimeScale(1);
        Log::Error(fmt::format("CoffeeBreak: the ad break failed: {}", error.what()));
    }
}

} // namespace Korvane
