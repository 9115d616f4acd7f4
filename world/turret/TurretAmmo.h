#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

#include <array>

namespace engine {
class CanvasGroup;
class Template;
class Text;
} // namespace engine

namespace Korvane::UI {

// The turrets' shared stored ammunition. 9999 or more is unlimited: it is neither spent
// nor shown. The count in memory is read when it starts and stored on every addition and
// on dismount, so with two turrets the last one written wins.
class TurretAmmo : public Behaviour {
public:
    static constexpr const char* kKey = "TurretBullets";
    static constexpr int kUnlimited = 9999;
    static constexpr int kRewardBullets = 9999;

    int Bullets = 0;
    const Template* _imageT = nullptr;

    void Start() override;
    void DecreaseBullets();
    void SaveBullets();
    void AddBullets(int count);
    // The add-ammunition button: a rewarded advertisement for unlimited ammunition.
    void AddAmmoADSPressed();
    void RewardGet();
};

// The count on the turret's interface, the fading empty warning and the add button shown
// when the turret is empty.
class TurretUI : public Behaviour {
public:
    static constexpr float kWarningFadeOut = 5;
    static constexpr float kWarningFadeIn = 15;

    Ref<TurretAmmo> _ammo;
    Ref<Text> _ammoTMP;
    Ref<CanvasGroup> _noBullets;
    Ref<GameObject> _addAmmoButton;
    std::array<char, 4> _ammoText{};

    void Awake() override;
    void Update() override;
    void ShowNoBullets();
};

} // namespace Korvane::UI
