/*
 * Runs a world inside a window until it is asked to close or a set number of frames has passed.
 * RunWindowed opens the window, attaches the render system, adds the optional pointer capture and
 * quit prompt, and then steps the world once per loop. The prompt listens to the window's key
 * events and paints as an overlay; its choice to quit travels back as a flag on the window, which
 * the loop checks. Teardown goes in reverse, since each helper refers to what was set up before
 * it.
 */
#include "engine/render/WindowRunner.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Overlay.h"
#include "engine/render/PointerCapture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

#include <SDL.h>
#include <chrono>
#include <fmt/format.h>
#include <imgui.h>

namespace engine {
namespace {

// Escape opens a small "Quit?" window in the middle of the screen; Enter or its Quit
// button quits, Escape again or "Keep playing" closes it. While it is open it has the
// pointer, and whoever runs the window is told (the game pauses and rests its input).
class QuitPrompt final : public IOverlayPainter {
public:
    QuitPrompt(Window& window, std::function<void(bool)> onOpen)
        : _window(window), _onOpen(std::move(onOpen)) {
        _connection = window.events.Add([this](const SDL_Event& event) { OnEvent(event); });
    }
    // The subscription goes first because its lambda holds this object. Quitting by Enter leaves
    // the prompt open, so closing it here returns the pointer and sends the final onOpen(false).
    ~QuitPrompt() override {
        _window.events.Remove(_connection);
        SetOpen(false);
    }

    int overlayOrder() const override { return 1000; }
    bool isOpen() const { return _open; }

    void PaintOverlay(OverlayContext& context) override {
        if (!_open) return;
        ImGuiIO& io = ImGui::GetIO();
        // The pivot of (0.5, 0.5) places the window's middle, not its corner, at the centre of the
        // display, whatever size it takes.
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(22, 16));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(16, 7));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.22f, 0.25f, 0.30f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.30f, 0.52f, 0.85f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.20f, 0.40f, 0.72f, 1.0f));
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings;
        if (ImGui::Begin("Quit Korvane?", nullptr, flags)) {
            // The atlas font is large (the interface draws it at any size): about 18 px here.
            ImGui::SetWindowFontScale(18.0f / ImGui::GetFont()->FontSize);
            ImGui::TextUnformatted("Quit the game?");
            ImGui::Spacing();
            // This raises a flag and nothing more: the current frame finishes, and RunWindowed
            // leaves its loop at the next check.
            if (ImGui::Button("Quit  (Enter)")) _window.RequestClose();
            ImGui::SameLine();
            if (ImGui::Button("Keep playing  (Esc)")) SetOpen(false);
        }
        // ImGui requires End even when Begin returned false.
        ImGui::End();
        // The counts must match the three colours and four style variables pushed above, or the
        // styling leaks into other overlays.
        ImGui::PopStyleColor(3);
        ImGui::PopStyleVar(4);
        (void)context;
    }

private:
    void OnEvent(const SDL_Event& event) {
        // Key repeats are ignored, otherwise holding Escape would open and close the prompt over
        // and over.
        if (event.type != SDL_KEYDOWN || event.key.repeat) return;
        if (event.key.keysym.sym == SDLK_ESCAPE)
            SetOpen(!_open);
        else if (_open && (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER))
            _window.RequestClose();
    }

    void SetOpen(bool open) {
        // Repeated calls with the same state do nothing, so pointer requests and returns stay
        // paired and onOpen hears real changes only.
        if (open == _open) return;
        _open = open;
        if (PointerCapture* capture = PointerCapture::Current()) {
            if (open)
                capture->RequestPointer(this);
            else
                capture->ReturnPointer(this);
        }
        Log::Debug(open ? "Quit prompt open" : "Quit prompt closed");
        if (_onOpen) _onOpen(open);
    }

    Window& _window;
    std::function<void(bool)> _onOpen;
    Connection _connection;
    bool _open = false;
};

} // namespace

// Returns 0 after a normal run, 1 when the window cannot be opened or attached, and 3 when a
// requested screenshot was not written. On the early returns the window's destructor closes it.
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

    std::unique_ptr<PointerCapture> capture;
    Connection captureConnection;
    if (options.capturePointer) {
        capture = std::make_unique<PointerCapture>(window);
        if (options.onPointerCapture) {
            captureConnection = capture->changed.Add(options.onPointerCapture);
            // The event reports later changes, so the starting state is passed on by hand.
            options.onPointerCapture(capture->captured());
        }
    }
    std::unique_ptr<QuitPrompt> prompt;
    if (options.confirmQuit) {
        prompt = std::make_unique<QuitPrompt>(window, options.onQuitPrompt);
        render.AddOverlay(*prompt);
    }

    // A screenshot needs a frame limit, because it is taken on the last frame; without a limit the
    // path is ignored.
    bool screenshotWanted = options.frames > 0 && !options.screenshotPath.empty();
    // Starts as true when none is wanted. Otherwise it stays false until the callback reports
    // success, so a window closed before the last frame also gives exit code 3.
    bool screenshotOk = !screenshotWanted;
    int frame = 0;
    auto last = std::chrono::steady_clock::now();
    while (!window.closeRequested()) {
        // Asked for just before the last frame is drawn: with a limit of 3, that is when frame is
        // 2.
        if (screenshotWanted && frame + 1 == options.frames)
            render.CaptureScreenshot(options.screenshotPath, [&screenshotOk](bool ok) { screenshotOk = ok; });
        auto now = std::chrono::steady_clock::now();
        // A fixed step makes runs independent of the machine's speed. Measured time starts near
        // zero, as the clock was read just before the loop.
        float dt = options.fixedFrameTime > 0 ? options.fixedFrameTime
                                              : std::chrono::duration<float>(now - last).count();
        last = now;
        world.Frame(dt);
        ++frame;
        // The callback gets the number of finished frames, so its first call receives 1.
        if (options.afterFrame) options.afterFrame(frame);
        if (options.frames > 0 && frame >= options.frames) break;
    }
    // The overlay is removed before the prompt is destroyed, so the renderer keeps no reference to
    // a dead object. The prompt goes before the capture, because an open prompt hands the pointer
    // back to it.
    if (prompt) render.RemoveOverlay(*prompt);
    prompt.reset();
    if (capture) capture->changed.Remove(captureConnection);
    capture.reset();
    // Detaching comes before Close, while the window and its context still exist.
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
