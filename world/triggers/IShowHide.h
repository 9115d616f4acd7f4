#pragma once

// A target that show/hide volumes and distance triggers switch: Show when the player
// comes, Hide when the player goes.
class IShowHide {
public:
    virtual ~IShowHide() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};
