#pragma once

#include "engine/render/Texture.h"

#include <optional>

namespace engine {

// A texture that cameras (and video players) draw into. With a window the renderer
// keeps a framebuffer for it; headless its pixels only change through Clear, so a
// test can read what was last cleared.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24);
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 24) {
        return std::make_shared<RenderTexture>(width, height, depthBits);
    }

    int depth() const { return _depthBits; }
    bool isRenderTexture() const override { return true; }

    // Clears colour (and depth) to `color`. The renderer clears its framebuffer at
    // the start of its next frame; the CPU copy changes at once.
    void Clear(const Color& color);
    // The clear the renderer still owes the framebuffer (consumed by the renderer).
    std::optional<Color> TakePendingClear();
    // Grows each time a camera or a clear wrote into it.
    uint64_t contentVersion() const { return _contentVersion; }
    void MarkContentChanged() { ++_contentVersion; }

    // Copies the framebuffer back into pixels(); with no window this does nothing.
    // The renderer installs the read-back (not for game code).
    using Readback = bool (*)(void* user, RenderTexture& texture);
    static void SetReadback(Readback fn, void* user);
    bool ReadBack();

private:
    int _depthBits;
    std::optional<Color> _pendingClear;
    uint64_t _contentVersion = 0;
};

} // namespace engine
