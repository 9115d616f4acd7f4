#pragma once

#include "engine/render/RenderBackend.h"

namespace engine {

// The renderer of headless runs and tests: it draws nothing. Every property lives in
// the components themselves, and the render system still culls each frame
// (RenderSystem::stats() and lastFrame() tell what a camera would have drawn; the
// draw order and the shadow map are worked out once lastFrame() is read).
class NullRenderer final : public IRenderBackend {
public:
    const char* name() const override { return "null"; }
    bool hasWindow() const override { return false; }
    bool drawsFrame() const override { return false; }
    void Render(const FrameData& frame, RenderSystem& system) override;
    bool ReadScreenPixels(std::vector<Color32>&, int&, int&) override { return false; }
    int framesRendered() const { return _frames; }

private:
    int _frames = 0;
};

} // namespace engine
