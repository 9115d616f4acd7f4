#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

// The tool gun's scroll control (how far the held link reaches). The wish to show it
// outlives the control: one that wakes, or is switched on by its parent, while the wish is
// off hides itself again. The first one to wake wins.
class ScrollUI : public engine::Component {
public:
    static ScrollUI* Instance() { return _instance.get(); }
    static bool isEnabled() { return _isEnabled.get(); }
    // Stores the wish and switches the control's object (warns once without one).
    static void SetEnabled(bool enabled);

    void Awake() override;
    void OnEnable() override;

private:
    static inline engine::SingleInstance<ScrollUI> _instance;
    static inline engine::Static<bool> _isEnabled{false};
    static inline engine::Static<bool> _warned{false};
};
