#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "engine/core/Vector.h"
#include "engine/pool/IPoolable.h"
#include "engine/ui/PointerEvents.h"

#include <memory>

namespace engine {
class AudioClip;
class FeedbackPlayer;
class Image;
class Sprite;
class Template;
class Text;
} // namespace engine

namespace Korvane {
class AbstractItemData;
}

namespace Korvane::UI {

// An item button of the picker, pooled and reused for other records: it shows one record's
// icon and name, tints it while the item is locked (or, for a skin, while the player is not
// standing idle), and selects the record when pressed.
class SelectableItemDefault : public engine::Behaviour,
                              public engine::IPointerClickHandler,
                              public engine::IPoolable {
public:
    static inline const engine::Color _closedColor{0.18f, 0.18f, 0.18f, 1};

    engine::Ref<engine::Image> _imageIco;
    engine::Ref<engine::Text> _nameField;
    engine::Ref<engine::AudioClip> _selectionSound;
    engine::Ref<engine::AudioClip> _selectionErrorSound;
    engine::Ref<engine::FeedbackPlayer> _selectionPlayer;
    engine::Ref<engine::FeedbackPlayer> _deselectionPlayer;

    AbstractItemData* itemData() const { return _itemData; }
    bool isInteractable() const { return _isInteractable; }

    void OnPointerClick(engine::PointerEventData& data) override;
    virtual void SetItemTemplate(AbstractItemData& record);
    virtual void Select();

    void SetInteractable();
    void SetNotInteractable();
    void SetUISelection(bool selected);

    // The size that fits `sprite` into `box` keeping its aspect; `box` itself when the sprite
    // has no size.
    static engine::Vector2 FitIcon(const engine::Sprite& sprite, engine::Vector2 box);

    void Awake() override;
    void OnDisable() override;
    void OnSpawn() override;

private:
    void Unsubscribe();

    engine::Vector2 _defaultIcoScale;
    bool _isInteractable = false;
    const engine::Template* _itemTemplate = nullptr;
    AbstractItemData* _itemData = nullptr;
    engine::Subscription _selection;
    engine::Subscription _idleSetup;
    engine::Subscription _idleStop;
};

// Data on item objects: an icon and how it sits; nothing in the game reads it.
class ItemIconHolder : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> Sprite;
    float XOffset = 0;
    bool IsWide = false;
};

} // namespace Korvane::UI
