#pragma once

#include "character/inventory/InventoryDB.h"
#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

namespace Korvane {

// The component base of every item template: weapons, leg implants, skins and buildable
// objects. `Data` is the record that describes the item; code that instantiates a template
// gives the new copy the template's record itself.
class AbstractItem : public Behaviour {
public:
    // Owned by its database asset, which outlives every copy.
    AbstractItemData* Data = nullptr;

    virtual void Deselect() {
        if (Data) Data->Deselect();
    }
};

} // namespace Korvane
