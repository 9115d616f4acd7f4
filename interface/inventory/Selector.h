#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"
#include "interface/inventory/ISelectableDeselectable.h"

#include <vector>

namespace engine {
class AudioClip;
class FeedbackPlayer;
} // namespace engine

namespace Korvane {

// A selection group: choosing one selects it and deselects every other.
class Selector : public engine::Behaviour {
public:
    // Components implementing ISelectableDeselectable, in order.
    std::vector<engine::Ref<engine::Component>> Objects;

    void SelectOne(ISelectableDeselectable& chosen);
};

// A button of a selection group: a click selects it in its group, with a sound and a look.
class AbstractSelectorButton : public engine::Behaviour,
                               public ISelectableDeselectable,
                               public engine::IPointerClickHandler {
public:
    engine::Ref<Selector> _selector;
    engine::Ref<engine::AudioClip> _selectSound;
    engine::Ref<engine::FeedbackPlayer> _selectPlayer;
    engine::Ref<engine::FeedbackPlayer> _deselectPlayer;

    void Select() override;
    void Deselect() override;
    void OnPointerClick(engine::PointerEventData& data) override;
};

} // namespace Korvane

namespace Korvane::UI {

class SelectorButton : public AbstractSelectorButton {
public:
    engine::SceneEvent<> OnSelect;
    engine::SceneEvent<> OnDeselect;

    void Select() override;
    void Deselect() override;
};

// A tab that says which one it is.
class SelectorButtonWithInt : public AbstractSelectorButton {
public:
    int Count = 0;
    engine::SceneEvent<int> OnSelect;
    engine::SceneEvent<int> OnDeselect;

    void Select() override;
    void Deselect() override;
};

} // namespace Korvane::UI
