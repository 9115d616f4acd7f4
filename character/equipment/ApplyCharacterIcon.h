#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "foundation/Korvane.h"

#include <map>
#include <memory>
#include <string>

namespace Korvane {

class CharacterController;
class CharacterReferencesHolder;

// Shows the current skin's icon on an interface image.
class ApplyCharacterIcon : public Component {
public:
    Ref<Image> _targetImage;
    Ref<CharacterController> _characterController;
    // The sprites the skin records name by their icon name (records carry names, the
    // interface carries the sprites).
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> Icons;

    // Takes the skin on the holder's object and shows its record's icon; a skin whose
    // record is no skin record, or whose icon is unknown, is logged and leaves the image.
    void ApplySkinIcon(CharacterReferencesHolder& holder);

    void Awake() override;
    void OnDestroy() override;

private:
    Subscription _skinChanged;
};

} // namespace Korvane
