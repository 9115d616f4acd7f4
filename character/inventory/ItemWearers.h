#pragma once

#include "engine/core/Scene.h"
#include "foundation/Korvane.h"

namespace Korvane {

// What putting an item on asks of the player. The inventory decides what is worn; the
// player's character wears the skins and the leg slot takes the implants, and they
// implement these, so the inventory comes before both.
class ISkinWearer {
public:
    virtual void ChangeSkin(const Template* skin) = 0;

protected:
    virtual ~ISkinWearer() = default;
};

class IImplantHolder {
public:
    virtual void SetImplant(const Template* implant) = 0;

protected:
    virtual ~IImplantHolder() = default;
};

// Marks the component that makes a template a skin, and the one that makes it a leg
// implant, so the inventory can tell the two apart on a prototype.
class ISkinItem {
protected:
    virtual ~ISkinItem() = default;
};

class IImplantItem {
protected:
    virtual ~IImplantItem() = default;
};

} // namespace Korvane
