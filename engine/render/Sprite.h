#pragma once

#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {

// A rectangle of a texture drawn as an interface image: its pixel rect, a pivot
// (0..1 within the rect) and how many pixels make one unit of its bounds.
class Sprite {
public:
    Sprite(std::shared_ptr<Texture> texture, const Rect& rect, const Vector2& pivot = Vector2(0.5f, 0.5f),
           float pixelsPerUnit = 100.0f);
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.0f);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                          const Vector2& pivot = Vector2(0.5f, 0.5f),
                                          float pixelsPerUnit = 100.0f);

    const std::string& name() const { return _name; }
    void SetName(std::string_view name) { _name = name; }
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    // In pixels of the texture.
    const Rect& rect() const { return _rect; }
    const Vector2& pivot() const { return _pivot; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    // Size in units: the pixel rect divided by pixels per unit.
    Vector2 boundsSize() const {
        return Vector2(_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit);
    }
    // Texture coordinates of the rect (min corner, max corner).
    Rect uvRect() const;

private:
    std::string _name;
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit;
};

} // namespace engine
