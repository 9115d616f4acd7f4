#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

// A sprite (or plain colour) on the rect. Filled images show fillAmount (0..1) of it:
// horizontally from the left (origin 0) or right (1); vertically from the bottom (0)
// or top (1); or as a sweep about the centre (Radial360: origin 0 bottom, 1 right,
// 2 top, 3 left), an edge's midpoint (Radial180: 0 bottom, 1 left, 2 top, 3 right) or
// a corner (Radial90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right),
// clockwise unless fillClockwise is off. preserveAspect fits the sprite's shape
// inside the rect. With alphaHitTestMinimumThreshold above 0 a pointer hit counts
// only where the sprite is at least that opaque.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float alphaHitTestMinimumThreshold = 0;

    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    // Shown instead of sprite() while set.
    const std::shared_ptr<Sprite>& overrideSprite() const { return _override ? _override : _sprite; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite) { _override = std::move(sprite); }
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float value) { _fillAmount = Mathf::Clamp01(value); }

    // The sprite's pixel size becomes the rect's size.
    void SetNativeSize() override;
    // Where the sprite is drawn in local space (the rect, or its aspect-fitted part).
    Rect drawRect() const;

    void PopulateMesh(UIMesh& mesh) const override;
    bool IsRaycastLocationValid(const Vector2& localPoint) const override;

private:
    std::shared_ptr<Sprite> _sprite;
    std::shared_ptr<Sprite> _override;
    float _fillAmount = 1;
};

// Fan of the part of `rect` swept from `startDegrees` by `sweepDegrees` (negative:
// clockwise) about `center`, with texture coordinates mapped from `uv`.
void AddRadialFill(UIMesh& mesh, const Rect& rect, const Rect& uv, const Vector2& center, float startDegrees,
                   float sweepDegrees, const Color32& color);

} // namespace engine
