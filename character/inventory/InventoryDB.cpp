/*
 * Loads item records from JSON and carries out what selecting each kind means. Loading makes one
 * record per valid entry and keeps them in the order of the text. Selecting updates the shared
 * flag first, then passes the record or its template to the weapon controller, the skin wearer or
 * the building tool; a plain item only changes its flag.
 */
#include "character/inventory/InventoryDB.h"

#include "character/inventory/ItemWearers.h"
#include "character/player/CharacterInput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "weapons/CharacterWeaponController.h"
#include "world/building/BTS_Controller.h"
#include "world/building/BTS_Object.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Korvane {

void AbstractItemData::Select() {
    // Selecting twice raises no second event. The flag changes before the event, so listeners see
    // the new state and a nested Select stops here.
    if (_isSelected) return;
    _isSelected = true;
    OnChangeSelection.Invoke(true);
}

void AbstractItemData::Deselect() {
    if (!_isSelected) return;
    _isSelected = false;
    OnChangeSelection.Invoke(false);
}

void WeaponData::Select() {
    AbstractItemData::Select();
    CharacterWeaponController::CreateAndChangeWeapon(*this);
    // A weapon that cannot build closes the building tool.
    if (!CanBuild) Building::BTS_Controller::ExitS();
}

namespace {

// `item` when its template carries a T, else none.
template <class T>
const Template* TemplateWith(const Template* item) {
    if (!item || !item->valid()) return nullptr;
    return World::Current().Prototype(*item).GetComponent<T>() ? item : nullptr;
}

} // namespace

// Each kind's action runs on every selection, also when the record was already selected.
void SkinData::Select() {
    AbstractItemData::Select();
    CharacterInput* player = CharacterInput::Player();
    ISkinWearer* character =
        player ? player->gameObject().GetComponentInChildren<ISkinWearer>(true) : nullptr;
    // Without a player or a skin wearer the record still counts as selected. A template that is
    // not a skin arrives as nullptr.
    if (character) character->ChangeSkin(TemplateWith<ISkinItem>(ItemTemplate));
}

void Prop::Select() {
    AbstractItemData::Select();
    Building::BTS_Controller::SetObjectS(TemplateWith<Building::BTS_Object>(ItemTemplate));
}

void BotData::Select() {
    AbstractItemData::Select();
    Building::BTS_Controller::SetObjectS(TemplateWith<Building::BotAsBuilding>(ItemTemplate));
}

namespace {

using Json = nlohmann::json;

// Kinds must match exactly, case included; nullptr makes FromJson skip the entry.
std::unique_ptr<AbstractItemData> MakeRecord(const std::string& kind) {
    if (kind == "weapon") return std::make_unique<WeaponData>();
    if (kind == "skin") return std::make_unique<SkinData>();
    if (kind == "prop") return std::make_unique<Prop>();
    if (kind == "bot") return std::make_unique<BotData>();
    if (kind == "item") return std::make_unique<AbstractItemData>();
    return nullptr;
}

// A missing key and an explicit null both give the fallback. A value of the wrong type throws:
// "canBuild": "yes" is not a bool, so FromJson drops the whole entry, not just that field.
template <class T>
T Field(const Json& entry, const char* key, T fallback) {
    auto found = entry.find(key);
    if (found == entry.end() || found->is_null()) return fallback;
    return found->get<T>();
}

} // namespace

std::unique_ptr<InventoryDB> InventoryDB::FromJson(std::string_view text, std::string_view source) {
    // With exceptions off, malformed text comes back as a discarded value and is caught by the
    // check below. There, contains has to precede root["items"], because indexing a non-const
    // object would insert the missing key.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("items") || !root["items"].is_array()) {
        Log::Error(fmt::format("Item database '{}' is not a JSON object with an \"items\" list", source));
        return nullptr;
    }
    auto db = std::make_unique<InventoryDB>();
    int index = 0;
    for (const Json& entry : root["items"]) {
        // Counts from 1 and includes skipped entries: if the second of three fails, the log says 2
        // and the next is still 3.
        ++index;
        try {
            if (!entry.is_object()) throw std::runtime_error("not an object");
            std::string kind = Field<std::string>(entry, "kind", "");
            auto record = MakeRecord(kind);
            if (!record) throw std::runtime_error(fmt::format("unknown kind '{}'", kind));
            record->ItemId = Field<std::string>(entry, "id", "");
            if (record->ItemId.empty()) throw std::runtime_error("no \"id\"");
            record->DisplayName = Field<std::string>(entry, "displayName", "");
            record->Ico = Field<std::string>(entry, "icon", "");
            record->IsDefaultAvailable = Field<bool>(entry, "defaultAvailable", false);
            std::string templateName = Field<std::string>(entry, "template", "");
            if (!templateName.empty()) {
                record->ItemTemplate = Template::Find(templateName);
                // An unknown template name only warns. The record is kept with a null
                // ItemTemplate, so it can be looked up and unlocked, but AddAndSetItem does not
                // equip it.
                if (!record->ItemTemplate)
                    Log::Warning(fmt::format("Item database '{}': item '{}' names the unknown template '{}'",
                                             source, record->ItemId, templateName));
            }
            if (auto* weapon = dynamic_cast<WeaponData*>(record.get())) {
                weapon->IsAkimbo = Field<bool>(entry, "akimbo", false);
                weapon->CanBuild = Field<bool>(entry, "canBuild", false);
            }
            if (auto* skin = dynamic_cast<SkinData*>(record.get()))
                skin->SkinIco = Field<std::string>(entry, "skinIcon", "");
            // Reached only when every field was read; a record whose entry threw is freed by its
            // unique_ptr.
            db->Items.push_back(std::move(record));
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Item database '{}': entry {} skipped: {}", source, index, e.what()));
        }
    }
    // A name that is not a text leaves the database named after its source.
    db->DBName = std::string(source);
    // A separate try, so that a bad name does not cost the records already loaded.
    try {
        db->DBName = Field<std::string>(root, "name", db->DBName);
    } catch (const Json::exception&) {
        Log::Error(fmt::format("Item database '{}': \"name\" is not a text; it is ignored", source));
    }
    return db;
}

} // namespace Korvane
