#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

// A texture on the rect as it is (a render texture of a video or a camera), through
// uvRect (0, 0, 1, 1: the whole texture).
class RawImage : public Graphic {
public:
    Rect uvRect{0, 0, 1, 1};

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    void SetNativeSize() override;
    void PopulateMesh(UIMesh& mesh) const override;

private:
    std::shared_ptr<Texture> _texture;
};

} // namespace engine
