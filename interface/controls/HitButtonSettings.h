#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"
#include "engine/core/World.h"
#include "foundation/Korvane.h"

#include <memory>
#include <string>

namespace engine {
class Sprite;
}

namespace Korvane {

// The hit button's face: the tools in the hands put their icon and caption on it while
// they are held and give the defaults back when they are put away. The touch controls
// own the button itself; tools reach it through GetInstanceWithCheck and skip captions
// when there is none.
class HitButtonSettings : public Component {
public:
    static HitButtonSettings* Instance() { return _instance->get(); }
    // The registered instance, or else the first one found in the scene, which then
    // becomes the instance; null when the scene has no hit button.
    static HitButtonSettings* GetInstanceWithCheck() {
        if (HitButtonSettings* known = Instance()) return known;
        HitButtonSettings* found = World::Current().FindFirstObjectOfType<HitButtonSettings>();
        if (found) _instance.get() = Ref<HitButtonSettings>(found);
        return found;
    }

    virtual void OverrideSprite(std::shared_ptr<Sprite> sprite) = 0;
    virtual void ResetSprite() = 0;
    virtual void OverrideText(const std::string& text) = 0;
    virtual void ResetText() = 0;
    // Hides the hit button's additional button (build mode uses its own).
    virtual void DisableAdditionalButton() = 0;

protected:
    static inline Static<Ref<HitButtonSettings>> _instance;
};

} // namespace Korvane
