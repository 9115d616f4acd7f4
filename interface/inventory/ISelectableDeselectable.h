#pragma once

// One of a group of which exactly one is selected at a time.
class ISelectableDeselectable {
public:
    virtual ~ISelectableDeselectable() = default;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
};
