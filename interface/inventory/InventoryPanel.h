#pragma once

#include "engine/async/Behaviour.h"

#include <memory>
#include <vector>

namespace engine {
class Template;
}

namespace Korvane {
class InventoryDB;
}

namespace Korvane::UI {

class SelectableItemDefault;
class SelectorButtonWithInt;

// The item picker: the records of one item database as a grid of pooled item buttons, or of
// several databases behind tabs. It shows at most one group at a time.
class InventoryPanel : public engine::Behaviour {
public:
    class AbstractInventoryGroup {
    public:
        virtual ~AbstractInventoryGroup() = default;
        InventoryPanel* _owner = nullptr;
        virtual void ShowGroup() = 0;
        virtual void ShowSubgroup(int) {}
        virtual void HideGroup() = 0;
        virtual bool IsContainsCollection(const InventoryDB& db) const = 0;

    protected:
        void Spawn(InventoryDB& db);
        void Despawn();
        const engine::Template* _itemSelectionTemplate = nullptr;
        std::vector<engine::Ref<SelectableItemDefault>> _buttons;

        friend class InventoryPanel;
    };

    class InventoryGroup : public AbstractInventoryGroup {
    public:
        InventoryGroup(engine::Ref<InventoryDB> collection, const engine::Template& buttonTemplate)
            : Collection(collection) {
            _itemSelectionTemplate = &buttonTemplate;
        }
        engine::Ref<InventoryDB> Collection;
        void ShowGroup() override;
        void HideGroup() override { Despawn(); }
        bool IsContainsCollection(const InventoryDB& db) const override { return Collection.get() == &db; }
    };

    class InventoryMultyGroup : public AbstractInventoryGroup {
    public:
        InventoryMultyGroup(std::vector<engine::Ref<InventoryDB>> collections,
                            const engine::Template& buttonTemplate)
            : Collections(std::move(collections)) {
            _itemSelectionTemplate = &buttonTemplate;
        }
        std::vector<engine::Ref<InventoryDB>> Collections;
        void ShowGroup() override;
        void ShowSubgroup(int index) override;
        void HideGroup() override;
        bool IsContainsCollection(const InventoryDB& db) const override;
        int selectedCollection() const { return _selectedCollection; }

    private:
        int _selectedCollection = 0;
    };

    std::vector<std::unique_ptr<AbstractInventoryGroup>> InventoryGroups;
    engine::Ref<engine::Transform> _itemsPanel;
    std::vector<engine::Ref<SelectorButtonWithInt>> _subGroupsButtons;

    // Hides the group shown and shows the first group that holds `db` (none holds it: nothing).
    void ShowGroup(const InventoryDB& db);
    void ShowSubgroup(int index);
    void HideActiveGroup();
    AbstractInventoryGroup* activeGroup() const { return _activeGroup; }
    // The buttons of the database shown.
    std::vector<SelectableItemDefault*> buttons() const;

    void Awake() override;

private:
    AbstractInventoryGroup* _activeGroup = nullptr;
};

} // namespace Korvane::UI
