#pragma once

#include "weapons/ultimates/Ultimate.h"

namespace Korvane {

// Three area blasts in front of the damage point, 2, 3 and 4 s after the play, each with the
// push fixed at the play.
class GreenSawUltimate : public Ultimate {
public:
    Ref<Transform> _damagePoint;
    float _damageRadius = 5;
    int _layerMask = ~0;
    float _impulse = 10;
    Ref<FeedbackPlayer> _impulsePlayer;
    static constexpr int kDamage = 5000;

    void OnEnable() override;
    void OnDisable() override;
    void PlayAOE();

private:
    Task<> Blasts();
    void Blast(const Vector3& impulse);
    Connection _play;
};

// The titan's ultimate: the same three blasts.
class TitanUltimate : public GreenSawUltimate {};

} // namespace Korvane
