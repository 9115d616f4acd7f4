#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

namespace engine {
class Text;
}

// A count shown on the HUD by whoever owns the ammunition; hidden until asked for.
class AmmoDisplay : public engine::Behaviour {
public:
    engine::Ref<engine::Text> _textField;

    static AmmoDisplay* Instance() { return _instance.get(); }
    static void SetAmmoText(int count);
    static void SetEnable(bool shown);

    void Awake() override;

private:
    static inline engine::SingleInstance<AmmoDisplay> _instance;
};
