#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"

// A development switch, one per scene: a second instance removes itself (the
// component only, not its object).
class UnlockWeaponInTEST final : public engine::Component {
public:
    static UnlockWeaponInTEST* Instance() { return _instance.get(); }

    bool IsUnlocked = false; // read by nothing

    void Awake() override {
        if (!_instance.KeepFirst(*this)) engine::Object::Destroy(*this);
    }

private:
    static inline engine::SingleInstance<UnlockWeaponInTEST> _instance;
};
