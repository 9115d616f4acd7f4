#include "engine/render/WindowRunner.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

#include <SDL.h>
#include <chrono>
#include <fmt/format.h>
#include <imgui.h>

namespace engine {
namespace {

// Escape opens a small "Quit?" window; Enter or its button quits, Escape again or
// "Keep playing" closes it.
class QuitPrompt final : public IOverlayPainter {
public:
    explicit QuitPrompt(Window& window) : _window(window) {
        _connection = window.events.Add([this](const SDL_Event& event) { OnEvent(event); });
    }
    ~QuitPrompt() override { _window.events.Remove(_connection); }

    int overlayOrder() const override { return 1000; }

    void PaintOverlay(OverlayContext& context) override {
        if (!_open) return;
        ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings;
        if (ImGui::Begin("Quit Korvane?", nullptr, flags)) {
            // The atlas font is large (the interface draws it at any size): about 18 px here.
            ImGui::SetWindowFontScale(18.0f / ImGui::GetFont()->FontSize);
            ImGui::TextUnformatted("Quit the game?");
            ImGui::Spacing();
            if (ImGui::Button("Quit")) _window.RequestClose();
            ImGui::SameLine();
            if (ImGui::Button("Keep playing")) _open = false;
        }
        ImGui::End();
        (void)context;
    }

private:
    void OnEvent(const SDL_Event& event) {
        if (event.type != SDL_KEYDOWN || event.key.repeat) return;
        if (event.key.keysym.sym == SDLK_ESCAPE)
            _open = !_open;
        else if (_open && (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER))
            _window.RequestClose();
    }

    Window& _window;
    Connection _connection;
    bool _open = false;
};

} // namespace

int RunWindowed(World& world, const WindowOptions& options) {
    Window window;
    WindowSettings settings;
    settings.title = options.title;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    settings.vsync = options.vsync;
    settings.hidden = options.hidden;
    if (!window.Open(settings)) return 1;
    RenderSystem& render = world.System<RenderSystem>();
    if (!render.AttachWindow(window)) return 1;

    std::unique_ptr<QuitPrompt> prompt;
    if (options.confirmQuit) {
        prompt = std::make_unique<QuitPrompt>(window);
        render.AddOverlay(*prompt);
    }

    bool screenshotWanted = options.frames > 0 && !options.screenshotPath.empty();
    bool screenshotOk = !screenshotWanted;
    int frame = 0;
    auto last = std::chrono::steady_clock::now();
    while (!window.closeRequested()) {
        if (screenshotWanted && frame + 1 == options.frames)
            render.CaptureScreenshot(options.screenshotPath, [&screenshotOk](bool ok) { screenshotOk = ok; });
        auto now = std::chrono::steady_clock::now();
        float dt = options.fixedFrameTime > 0 ? options.fixedFrameTime
                                              : std::chrono::duration<float>(now - last).count();
        last = now;
        world.Frame(dt);
        ++frame;
        if (options.frames > 0 && frame >= options.frames) break;
    }
    if (prompt) render.RemoveOverlay(*prompt);
    prompt.reset();
    render.DetachWindow();
    window.Close();
    if (!screenshotOk) {
        Log::Error(fmt::format("The screenshot {} was not written", options.screenshotPath.string()));
        return 3;
    }
    return 0;
}

bool ProbeWindow() {
    return Window::Probe();
}

} // namespace engine
