/*
 * Keeps the CPU side of a drawable texture: a clear changes the pixels at once and also stays
 * pending until taken, while copying pixels back goes through one hook shared by all render
 * textures.
 */
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {
RenderTexture::Readback readback = nullptr;
void* readbackUser = nullptr;
} // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Texture(width, height, Color32(0, 0, 0, 0)), _depthBits(depthBits) {
    _wrap = TextureWrapMode::Clamp;
    _name = "RenderTexture";
}

void RenderTexture::Clear(const Color& color) {
    Fill(Color32(color));
    _pendingClear = color;
    ++_contentVersion;
}

std::optional<Color> RenderTexture::TakePendingClear() {
    // Several clears before a take collapse into the latest colour.
    std::optional<Color> result = _pendingClear;
    _pendingClear.reset();
    return result;
}

void RenderTexture::SetReadback(Readback fn, void* user) {
    readback = fn;
    readbackUser = user;
}

bool RenderTexture::ReadBack() {
    return readback ? readback(readbackUser, *this) : false;
}

} // namespace engine
