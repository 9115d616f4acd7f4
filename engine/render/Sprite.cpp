/*
 * Turns a pixel rectangle of a texture into a drawable image with a pivot and a scale. Both Create
 * overloads end in the constructor, which swaps a null texture for the shared white one and a
 * scale of zero or less for 100.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : _texture(texture ? std::move(texture) : Texture::white()), _rect(rect), _pivot(pivot),
      _pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f) {
    _name = _texture->name();
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    // Needed before the size is read below; the constructor's own fallback would come too late.
    if (!texture) texture = Texture::white();
    Rect rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return std::make_shared<Sprite>(std::move(texture), rect, Vector2(0.5f, 0.5f), pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

// The result holds position and size: a rect of (32, 0, 32, 32) in a 64 x 128 texture gives x 0.5,
// y 0, width 0.5, height 0.25.
Rect Sprite::uvRect() const {
    float w = static_cast<float>(std::max(_texture->width(), 1));
    float h = static_cast<float>(std::max(_texture->height(), 1));
    return Rect(_rect.x / w, _rect.y / h, _rect.width / w, _rect.height / h);
}

} // namespace engine
