#pragma once

// What an interaction volume acts on when the player enters it (at once or after its delay).
class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual void Interact() = 0;
};
