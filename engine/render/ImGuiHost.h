#pragma once

#include "engine/core/Vector.h"

#include <string>
#include <string_view>

struct ImGuiContext;
struct ImFont;

namespace engine {

// The immediate-mode library's context of one world: its font atlas (DejaVu Sans
// where installed, the library's built-in font otherwise) serves text measurement
// headless and drawing in a window.
class ImGuiHost {
public:
    ImGuiHost();
    ~ImGuiHost();
    ImGuiHost(const ImGuiHost&) = delete;
    ImGuiHost& operator=(const ImGuiHost&) = delete;

    ImGuiContext* context() const { return _context; }
    void MakeCurrent() const;
    ImFont* font() const { return _font; }
    // The pixel size the font was rasterised at.
    float fontSize() const { return _fontSize; }
    bool usesDejaVu() const { return _dejaVu; }
    const std::string& fontPath() const { return _fontPath; }

    // Size in pixels of `text` at `size` pixels; with wrapWidth > 0 lines wrap there.
    Vector2 MeasureText(std::string_view text, float size, float wrapWidth = 0) const;

    static constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

private:
    ImGuiContext* _context = nullptr;
    ImFont* _font = nullptr;
    float _fontSize = 32.0f;
    bool _dejaVu = false;
    std::string _fontPath;
};

} // namespace engine
