#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

class HorizontalGrid;

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace Korvane {
class WeaponData;
}

// A slot of the quick weapon bar: a weapon's icon and name; a tap puts it in the hands again.
class FastSelectorItem : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    Korvane::WeaponData* WeaponData = nullptr;
    engine::Ref<engine::Image> _icon;
    engine::Ref<engine::Text> _nameField;
    engine::Ref<engine::RectTransform> _back;
    engine::Ref<engine::GameObject> _selectionFrame;

    void SetupWeapon(Korvane::WeaponData& weapon);
    void SetSelected(bool selected);
    void Refresh();

    void OnPointerClick(engine::PointerEventData& data) override;
    void Awake() override;
};

// The quick weapon bar: the last few weapons the player equipped, one per slot. A newly
// equipped weapon takes an empty slot or, once all are full, the least recently used one.
// The control hand-over hides and shows its object through Instance. The first one to wake
// wins.
class FastSelectorPanel : public engine::Behaviour {
public:
    engine::Ref<HorizontalGrid> _grid;
    std::vector<engine::Ref<FastSelectorItem>> _items;

    static FastSelectorPanel* Instance() { return _instance.get(); }

    // The least-recently-used rule, for every weapon the player's slot makes.
    void Add(Korvane::WeaponData& weapon);
    // Listens to the player's weapon slot again (a scene event's hook; the object is unused).
    void Subscribe(engine::GameObject* unused = nullptr);
    void Select(int index);
    // Slot indices, least recently used first.
    const std::vector<int>& changeOrder() const { return _changeOrder; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline engine::SingleInstance<FastSelectorPanel> _instance;
    std::vector<int> _changeOrder;
    engine::Subscription _weaponCreated;
};
