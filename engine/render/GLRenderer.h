#pragma once

#include "engine/render/RenderBackend.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class ImGuiHost;
class Mesh;
class OutlineHighlight;
class Window;

// The forward renderer of a window (OpenGL 3.3 core through libepoxy): per camera it
// clears, draws opaque items front to back, then decals and see-through items back to
// front, then the outlines; the 3D image is drawn at the render scale and stretched
// to the window; the overlays (the interface) are painted at full resolution on top
// through the immediate-mode library.
class GLRenderer final : public IRenderBackend {
public:
    // nullptr (with a logged error) when the shaders do not build.
    static std::unique_ptr<GLRenderer> Create(Window& window, ImGuiHost& imgui);
    ~GLRenderer() override;

    const char* name() const override { return "opengl"; }
    bool hasWindow() const override { return true; }
    void Render(const FrameData& frame, RenderSystem& system) override;
    void Present() override;
    bool ReadScreenPixels(std::vector<Color32>& pixels, int& width, int& height) override;
    void* OverlayTexture(const Texture& texture) override;

    struct Impl;

private:
    explicit GLRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
