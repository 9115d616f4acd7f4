#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"

// A development switch, one per scene: a second instance removes itself (the
// component only, not its object).
class UnlockWeaponInTEST final : public engine::Component {
public:
    static UnlockWeaponInTEST* Instance() { return _instance->get(); }

    bool IsUnlocked = false; // read by nothing

    void Awake() override {
        if (Instance() && Instance() != this) {
            engine::Object::Destroy(*this);
            return;
        }
        _instance = engine::Ref<UnlockWeaponInTEST>(this);
    }

private:
    static inline engine::Static<engine::Ref<UnlockWeaponInTEST>> _instance;
};
