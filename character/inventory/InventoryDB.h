#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "foundation/Korvane.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane {

// The record that describes one piece of equipment or one buildable thing. Records
// are owned by their database asset.
class AbstractItemData {
public:
    virtual ~AbstractItemData() = default;

    std::string Ico; // icon sprite name
    const Template* ItemTemplate = nullptr;
    std::string ItemId;
    std::string DisplayName;
    bool IsDefaultAvailable = false;
    Event<bool> OnChangeSelection;

    bool IsSelected() const { return _isSelected; }
    // Available when unlocked while the game runs or by default; a record available by
    // default can never be made unavailable.
    bool IsAvailable() const { return _isAvailable || IsDefaultAvailable; }
    void SetIsAvailable(bool value) { _isAvailable = value; }

    virtual void Init() {}
    virtual void Select();
    virtual void Deselect();

protected:
    bool _isSelected = false;
    bool _isAvailable = false;
};

class WeaponData : public AbstractItemData {
public:
    bool IsAkimbo = false;
    bool CanBuild = false;

    // Selects the record and puts its weapon into the player's hands.
    void Select() override;
};

// Selecting a skin record dresses the player in it.
class SkinData : public AbstractItemData {
public:
    std::string SkinIco;

    void Select() override;
};

// Selecting a prop or bot record hands its template to the building tool (none when the
// template is not buildable as that kind).
class Prop : public AbstractItemData {
public:
    void Select() override;
};

class BotData : public AbstractItemData {
public:
    void Select() override;
};

// An item database: an ordered list of records of any kind.
class InventoryDB : public Asset {
public:
    using AbstractItemData = Korvane::AbstractItemData;
    using WeaponData = Korvane::WeaponData;
    using SkinData = Korvane::SkinData;
    using Prop = Korvane::Prop;
    using BotData = Korvane::BotData;

    std::string DBName;
    std::vector<std::unique_ptr<AbstractItemData>> Items;

    // Reads a database from its JSON text (see docs/DATA.md). A record with an unknown
    // kind, no identifier or an unknown template is logged and skipped; text that is
    // not a database gives nullptr and one error line naming `source`.
    static std::unique_ptr<InventoryDB> FromJson(std::string_view text, std::string_view source);
};

} // namespace Korvane
