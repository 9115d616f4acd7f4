/*
 * Breaks a string into lines and places them in the rect. Layout splits at newlines, wraps with
 * ImGui's font metrics and measures the pieces; LineOrigins turns the line count and widths into
 * positions by alignment. Paint runs the two in that order and hands both lists to the painter.
 * Measuring uses the RenderSystem of World::Current().
 */
#include "engine/ui/Text.h"

#include "engine/core/World.h"
#include "engine/render/ImGuiHost.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPainter.h"

#include <imgui.h>

namespace engine {
namespace {

ImGuiHost& Host() {
    return World::Current().System<RenderSystem>().imgui();
}

} // namespace

float Text::lineHeight() const {
    return fontSize * lineSpacing;
}

std::vector<Text::Line> Text::Layout() const {
    std::vector<Line> lines;
    ImGuiHost& host = Host();
    ImFont* font = host.font();
    float scale = fontSize / font->FontSize;
    float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform().rect().width : 0;
    std::string_view rest = _text;
    while (true) {
        size_t newline = rest.find('\n');
        std::string_view paragraph = rest.substr(0, newline);
        const char* begin = paragraph.data();
        const char* end = begin + paragraph.size();
        // An empty paragraph still takes a line: "a\n\nb" gives three lines, and an empty string
        // gives one.
        if (begin == end) lines.push_back(Line{"", 0});
        while (begin < end) {
            const char* cut = end;
            if (wrap > 0) {
                cut = font->CalcWordWrapPositionA(scale, begin, end, wrap);
                // Without this step the loop would make no progress and never end.
                if (cut == begin) cut = begin + 1; // a word wider than the rect: one letter at least
            }
            std::string_view piece(begin, static_cast<size_t>(cut - begin));
            // Trailing spaces would count in the width and shift centred or right-aligned lines.
            while (!piece.empty() && piece.back() == ' ')
                piece.remove_suffix(1);
            lines.push_back(Line{std::string(piece), host.MeasureText(piece, fontSize).x});
            begin = cut;
            // The blanks at a wrap point belong to neither line; those that open a paragraph are
            // kept.
            while (begin < end && (*begin == ' ' || *begin == '\t'))
                ++begin;
        }
        if (newline == std::string_view::npos) break;
        rest = rest.substr(newline + 1);
    }
    return lines;
}

float Text::preferredWidth() const {
    float width = 0;
    std::string_view rest = _text;
    while (true) {
        size_t newline = rest.find('\n');
        width = std::max(width, Host().MeasureText(rest.substr(0, newline), fontSize).x);
        if (newline == std::string_view::npos) break;
        rest = rest.substr(newline + 1);
    }
    return width;
}

float Text::preferredHeight() const {
    // Wrapping follows the rect's current width, so the width has to be set before asking for the
    // height.
    return static_cast<float>(Layout().size()) * lineHeight();
}

std::vector<Vector2> Text::LineOrigins(const std::vector<Line>& lines) const {
    Rect r = rectTransform().rect();
    float total = static_cast<float>(lines.size()) * lineHeight();
    // Relies on the order of TextAnchor, three columns to a row: LowerCenter is 7, so column 1 and
    // row 2.
    int column = static_cast<int>(alignment) % 3;
    int row = static_cast<int>(alignment) / 3;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;
    std::vector<Vector2> origins;
    for (size_t i = 0; i < lines.size(); ++i) {
        float x = column == 0   ? r.xMin()
                  : column == 1 ? r.center().x - lines[i].width * 0.5f
                                : r.xMax() - lines[i].width;
        origins.emplace_back(x, top - static_cast<float>(i) * lineHeight());
    }
    return origins;
}

void Text::PopulateMesh(UIMesh& mesh) const {
    // The mesh stays empty, as the glyphs are drawn by Paint.
    mesh.Clear();
}

void Text::Paint(UIPainter& painter) const {
    if (_text.empty()) return;
    std::vector<Line> lines = Layout();
    painter.DrawText(*this, lines, LineOrigins(lines));
}

} // namespace engine
