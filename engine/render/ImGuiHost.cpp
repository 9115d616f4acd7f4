/*
 * Owns one interface context and its font, and measures text with that font. The constructor
 * prepares the font atlas and then puts back the context that was current before, if there was
 * one, so MakeCurrent has to come before interface calls meant for this host.
 */
#include "engine/render/ImGuiHost.h"

#include "engine/core/Log.h"

#include <filesystem>
#include <imgui.h>

namespace engine {

ImGuiHost::ImGuiHost() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    _context = ImGui::CreateContext();
    ImGui::SetCurrentContext(_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);

    std::error_code error;
    if (std::filesystem::exists(kDejaVuPath, error)) {
        // Pairs of first and last character, ended by 0. Static, because the atlas keeps the
        // pointer and reads it again in Build.
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x0400, 0x052F, 0x2000, 0x206F,
                                         0x20A0, 0x20CF, 0x2190, 0x21FF, 0x2600, 0x26FF, 0};
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 2;
        _font = io.Fonts->AddFontFromFileTTF(kDejaVuPath, _fontSize, &config, ranges);
        _dejaVu = _font != nullptr;
        if (_dejaVu) _fontPath = kDejaVuPath;
    }
    // Also reached when the file exists but does not load.
    if (!_font) {
        ImFontConfig config;
        config.SizePixels = 13.0f;
        _fontSize = 13.0f;
        _font = io.Fonts->AddFontDefault(&config);
        _fontPath = "(built-in)";
    }
    io.Fonts->Build();
    io.FontDefault = _font;
    ImGui::StyleColorsDark();
    // Whoever draws makes the context current first; leave an existing one alone.
    ImGui::SetCurrentContext(previous ? previous : _context);
}

ImGuiHost::~ImGuiHost() {
    // Destroying this context must not unselect another host's, so the current one is remembered
    // and restored.
    ImGuiContext* current = ImGui::GetCurrentContext();
    ImGui::DestroyContext(_context);
    ImGui::SetCurrentContext(current == _context ? nullptr : current);
}

void ImGuiHost::MakeCurrent() const {
    ImGui::SetCurrentContext(_context);
}

Vector2 ImGuiHost::MeasureText(std::string_view text, float size, float wrapWidth) const {
    // Empty text still takes up one line's height.
    if (text.empty() || !_font) return Vector2(0, size);
    ImVec2 extent = _font->CalcTextSizeA(size, 1e9f, wrapWidth, text.data(), text.data() + text.size());
    return Vector2(extent.x, extent.y);
}

} // namespace engine
