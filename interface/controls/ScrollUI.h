#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SingleInstance.h"
#include "foundation/Korvane.h"

namespace Korvane {

// The on-screen scroll control: shown while a tool uses the Scroll action. The touch
// controls own its look; tools switch it through the static entry point, which does nothing
// while the scene has none.
class ScrollUI : public Component {
public:
    static ScrollUI* Instance() { return _instance.get(); }
    static void SetEnabled(bool flag) {
        if (ScrollUI* scroll = Instance()) scroll->gameObject().SetActive(flag);
    }
    void Awake() override { _instance.KeepLast(*this); }
    void OnDestroy() override { _instance.Release(*this); }

private:
    static inline engine::SingleInstance<ScrollUI> _instance;
};

} // namespace Korvane
