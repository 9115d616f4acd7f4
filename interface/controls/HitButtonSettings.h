#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/World.h"
#include "foundation/Korvane.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
} // namespace engine

namespace Korvane {

// The hit button's face: the tools in the hands put their icon and caption on it while
// they are held and give the defaults back when they are put away; an additional button
// beside it carries a second attack where a tool has one. The last one to wake wins.
class HitButtonSettings : public Component {
public:
    Ref<engine::Image> _image;
    Ref<engine::Text> _text;
    Ref<GameObject> _optionalButton;
    Ref<engine::Image> _optionalButtonImage;
    Ref<engine::Text> _optionalButtonText;

    static HitButtonSettings* Instance() { return _instance.get(); }
    // The registered instance, or else the first one found in the scene, which then
    // becomes the instance; null when the scene has no hit button.
    static HitButtonSettings* GetInstanceWithCheck() {
        if (HitButtonSettings* known = Instance()) return known;
        HitButtonSettings* found = World::Current().FindFirstObjectOfType<HitButtonSettings>();
        if (found) _instance.KeepLast(*found);
        return found;
    }

    void Awake() override;

    // The sprite at its native size.
    virtual void OverrideSprite(std::shared_ptr<Sprite> sprite);
    virtual void ResetSprite();
    virtual void OverrideText(const std::string& text);
    virtual void ResetText();
    // Shows the button with this face (the size stays as laid out).
    void EnableMainButton(std::shared_ptr<Sprite> sprite, const std::string& text);
    void DisableMainButton();
    void EnableAdditionalButton(std::shared_ptr<Sprite> sprite, const std::string& text);
    // Build mode hides it while it runs.
    virtual void DisableAdditionalButton();

    const std::shared_ptr<Sprite>& defaultSprite() const { return _defaultSprite; }
    const std::string& defaultText() const { return _defaultText; }

protected:
    static inline engine::SingleInstance<HitButtonSettings> _instance;

private:
    std::shared_ptr<Sprite> _defaultSprite;
    std::string _defaultText;
};

} // namespace Korvane
