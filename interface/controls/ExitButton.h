#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

// The button that leaves a ridden titan. It hides itself when it wakes; the titan shows it
// while it stands on the ground. The last one to wake wins.
class ExitButton : public engine::Component {
public:
    static ExitButton* Instance() { return _instance.get(); }
    // Switches the button's object; warns once and does nothing without one.
    static void SetEnabled(bool enabled);

    void Awake() override;

private:
    static inline engine::SingleInstance<ExitButton> _instance;
    static inline engine::Static<bool> _warned{false};
};
