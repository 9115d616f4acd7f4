/*
 * Builds interface objects from a few arguments. One group of helpers makes or shapes a rect, and
 * the other puts an image, a text or a button on an object the caller already has. All but Stretch
 * return what they made, so a caller lays out a box first, then paints or writes on it and sets
 * what is left. No state is kept between calls.
 */
#include "content/UiParts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace content::ui {

using namespace engine;

GameObject& OverlayCanvas(std::string_view name, int order, Vector2 reference, float matchWidthOrHeight) {
    GameObject& object = CreateUIObject(name);
    object.AddComponent<Canvas>().sortingOrder = order;
    auto& scaler = object.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = reference;
    scaler.matchWidthOrHeight = matchWidthOrHeight;
    return object;
}

// Offsets are measured from the anchors, so with those at the parent's opposite corners, zero
// offsets keep the rect equal to the parent even when it resizes.
void Stretch(GameObject& object) {
    RectTransform& rect = GetRectTransform(object);
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetOffsetMin(Vector2::zero);
    rect.SetOffsetMax(Vector2::zero);
}

// With anchor (1, 0), position (-24, 120) and size 86 x 86, the box spans 110 to 24 units left of
// the parent's right edge and 120 to 206 above its bottom.
GameObject& Box(std::string_view name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size) {
    GameObject& object = CreateUIObject(name, &parent);
    RectTransform& rect = GetRectTransform(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

// Unlike Box it leaves the pivot as CreateUIObject set it.
GameObject& CentredBox(std::string_view name, Transform& parent, Vector2 anchor, Vector2 position,
                       Vector2 size) {
    GameObject& object = CreateUIObject(name, &parent);
    RectTransform& rect = GetRectTransform(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

Image& Paint(GameObject& object, Color color, bool catchesPointer) {
    auto& image = object.AddComponent<Image>();
    image.color = color;
    image.raycastTarget = catchesPointer;
    return image;
}

Text& Write(GameObject& object, std::string_view text, float size, Color color, TextAnchor alignment) {
    auto& label = object.AddComponent<Text>();
    label.SetText(text);
    label.fontSize = size;
    label.color = color;
    label.alignment = alignment;
    return label;
}

Text& FillText(Transform& parent, std::string_view text, float size, Color color) {
    GameObject& object = CreateUIObject("Label", &parent);
    Stretch(object);
    return Write(object, text, size, color);
}

// The image must catch the pointer, or clicks would pass the button by.
Button& MakeButton(GameObject& object, Color color) {
    Image& image = Paint(object, color, true);
    auto& button = object.AddComponent<Button>();
    button.targetGraphic = Ref<Graphic>(&image);
    return button;
}

} // namespace content::ui
