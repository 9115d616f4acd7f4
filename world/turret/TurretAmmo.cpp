/*
 * Keeps the bullet count in memory and in Prefs, and draws it on the turret's interface. Shots
 * lower the memory count only, while refills and rewards store it at once; TurretMode stores the
 * rest on dismount. TurretUI polls the count every frame, so nothing has to notify it of a change.
 */
#include "world/turret/TurretAmmo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "foundation/data/StringsExtension.h"
#include "interface/ads/AdsInit.h"
#include "interface/popup/Notification.h"

#include <string_view>

namespace Korvane::UI {

void TurretAmmo::Start() {
    Bullets = Prefs::GetInt(kKey, 0);
}

// Stops at 0 and leaves counts from kUnlimited up untouched: 9998 drops to 9997, 9999 stays.
void TurretAmmo::DecreaseBullets() {
    if (Bullets > 0 && Bullets < kUnlimited) --Bullets;
}

void TurretAmmo::SaveBullets() {
    Prefs::SetInt(kKey, Bullets);
}

void TurretAmmo::AddBullets(int count) {
    Bullets += count;
    SaveBullets();
}

void TurretAmmo::AddAmmoADSPressed() {
    // The reward callback can come after this object is gone, so it holds a Ref and tests it
    // before use.
    Ref<TurretAmmo> self(this);
    Network::AdsInit::ShowRewardedS(this, [self] {
        if (self) self->RewardGet();
    });
}

void TurretAmmo::RewardGet() {
    // Adding to a count of 0 or more lands at 9999 or above, which is what makes it unlimited.
    Bullets += kRewardBullets;
    SaveBullets();
    Notification::ShowNotificationS("Infinity bullets added", _imageT, nullptr, nullptr, false);
}

void TurretUI::Awake() {
    _ammoText.fill(' ');
}

void TurretUI::Update() {
    const int bullets = _ammo ? _ammo->Bullets : 0;
    if (_ammoTMP) {
        if (bullets < TurretAmmo::kUnlimited) {
            // Four characters are enough, since the largest count shown is 9998.
            StringsExtension::ToCharArray(bullets, _ammoText);
            _ammoTMP->SetText(std::string_view(_ammoText.data(), _ammoText.size()));
        } else {
            _ammoTMP->SetText("");
        }
    }
    // Fades on every frame, so the warning disappears by itself, in 0.2 s from full, once
    // ShowNoBullets is no longer called.
    if (_noBullets && _noBullets->alpha > 0)
        _noBullets->alpha = std::max(0.0f, _noBullets->alpha - kWarningFadeOut * Time::deltaTime());
    if (_addAmmoButton) _addAmmoButton->SetActive(bullets <= 0);
}

// Has to be called every frame to keep the warning up: it gains 15 a second against the 5 that
// Update takes, so it fills in about 0.1 s.
void TurretUI::ShowNoBullets() {
    if (_noBullets && _noBullets->alpha < 1)
        _noBullets->alpha = std::min(1.0f, _noBullets->alpha + kWarningFadeIn * Time::deltaTime());
}

} // namespace Korvane::UI
