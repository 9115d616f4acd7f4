// Item databases: a text that is not a database is refused with one error line naming it;
// otherwise every record kept is usable (it has an identifier, and a template only when the
// name it gives is registered).

#include "character/inventory/InventoryDB.h"
#include "engine/core/GameObject.h"
#include "fuzz/FuzzSupport.h"

#include <string>

using Korvane::InventoryDB;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Korvane::fuzz::QuietLog();
    // The templates the data in docs and tests name, so that found and unknown ones both occur.
    for (const char* name : {"GrabHand", "DefaultSkin", "Rifle"})
        engine::Template::Register(name, [](engine::GameObject&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture log;
    std::unique_ptr<InventoryDB> db = InventoryDB::FromJson(Korvane::fuzz::Text(data, size), "fuzz.json");
    if (!db) {
        KORVANE_FUZZ_CHECK(log.Count(engine::LogLevel::Error) == 1);
        KORVANE_FUZZ_CHECK(log.Contains(engine::LogLevel::Error, "'fuzz.json'"));
        return 0;
    }
    for (const auto& item : db->Items) {
        KORVANE_FUZZ_CHECK(item != nullptr);
        KORVANE_FUZZ_CHECK(!item->ItemId.empty());
        KORVANE_FUZZ_CHECK(!item->ItemTemplate || engine::Template::Find(item->ItemTemplate->name()));
        // A record available by default stays available.
        bool before = item->IsAvailable();
        item->SetIsAvailable(false);
        KORVANE_FUZZ_CHECK(item->IsAvailable() == item->IsDefaultAvailable);
        item->SetIsAvailable(before);
    }
    return 0;
}
