/*
 * Sizes the rect to the part of the texture that uvRect selects, and draws that part as one white
 * quad filling the rect.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::SetNativeSize() {
    if (!_texture) return;
    // A 256 by 128 texture with a uvRect 0.5 wide and 1 high gives a sizeDelta of 128 by 128.
    rectTransform().SetSizeDelta(Vector2(static_cast<float>(_texture->width()) * uvRect.width,
                                         static_cast<float>(_texture->height()) * uvRect.height));
}

void RawImage::PopulateMesh(UIMesh& mesh) const {
    mesh.Clear();
    mesh.texture = _texture;
    mesh.AddQuad(rectTransform().rect(), uvRect, Color32(Color::white));
}

} // namespace engine
