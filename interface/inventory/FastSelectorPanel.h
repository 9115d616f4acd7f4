#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

// The quick weapon bar: the last few weapons the player equipped. The control hand-over
// hides and shows its object through Instance. The first one to wake wins.
class FastSelectorPanel : public engine::Component {
public:
    static FastSelectorPanel* Instance() { return _instance.get(); }

    void Awake() override;

private:
    static inline engine::SingleInstance<FastSelectorPanel> _instance;
};
