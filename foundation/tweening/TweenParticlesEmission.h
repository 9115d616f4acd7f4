#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

// Changes a particle system's emission rate from scene events and puts it back.
class TweenParticlesEmission final : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> _particleSystem;

    void SetEmission(float value) {
        if (engine::ParticleSystem* system = _particleSystem.get()) system->emission.rateOverTime = value;
    }
    // Nothing happens before the rate was read when the object woke.
    void ResetEmission() {
        if (_defaultRate != -1) SetEmission(_defaultRate);
    }
    float defaultRate() const { return _defaultRate; }

    void Awake() override {
        if (engine::ParticleSystem* system = _particleSystem.get())
            _defaultRate = system->emission.rateOverTime;
    }

private:
    float _defaultRate = -1;
};
