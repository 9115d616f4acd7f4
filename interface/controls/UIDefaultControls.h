#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

// The default on-screen controls. Whoever takes the player's control away (a titan, the
// turret, the build camera) hides them and shows them again. The last one to wake wins.
class UIDefaultControls : public engine::Component {
public:
    static UIDefaultControls* Instance() { return _instance.get(); }

    // Switches the controls' object; warns once and does nothing without an instance.
    static void SetEnabled(bool enabled);

    void Awake() override;

private:
    static inline engine::SingleInstance<UIDefaultControls> _instance;
    static inline engine::Static<bool> _warned{false};
};
