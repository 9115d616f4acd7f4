#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/ui/Text.h"

#include <string_view>

namespace engine {
class Button;
class GameObject;
class Image;
class Transform;
} // namespace engine

// The small pieces every screen of the interface is built from, so that the HUD, the picker,
// the offers and build mode share one look and one way of laying things out.
namespace content::ui {

// A screen-space canvas drawn in `order`, scaled from a reference screen (1280 x 720 unless
// told), matching its width or height as `matchWidthOrHeight` weighs them.
engine::GameObject& OverlayCanvas(std::string_view name, int order,
                                  engine::Vector2 reference = engine::Vector2(1280, 720),
                                  float matchWidthOrHeight = 0.5f);
// Makes the object's rect fill its parent.
void Stretch(engine::GameObject& object);
// A box anchored at `anchor` of its parent with its pivot there, `size` canvas units.
engine::GameObject& Box(std::string_view name, engine::Transform& parent, engine::Vector2 anchor,
                        engine::Vector2 position, engine::Vector2 size);
// A box whose centre stands `position` away from `anchor` of its parent, `size` canvas units.
engine::GameObject& CentredBox(std::string_view name, engine::Transform& parent, engine::Vector2 anchor,
                               engine::Vector2 position, engine::Vector2 size);
engine::Image& Paint(engine::GameObject& object, engine::Color color, bool catchesPointer = false);
engine::Text& Write(engine::GameObject& object, std::string_view text, float size,
                    engine::Color color = engine::Color::white,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A centred text that fills its parent.
engine::Text& FillText(engine::Transform& parent, std::string_view text, float size,
                       engine::Color color = engine::Color::white);
// A painted, clickable button on the object.
engine::Button& MakeButton(engine::GameObject& object, engine::Color color);

} // namespace content::ui
