#pragma once

#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };

// A string drawn in the rect with the interface font (DejaVu Sans where installed),
// fontSize pixels high in canvas units, aligned in the rect; lines wrap at the rect's
// width unless the overflow mode says otherwise. "\n" starts a new line.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    const std::string& text() const { return _text; }
    void SetText(std::string_view value) { _text = value; }
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    float lineSpacing = 1;

    struct Line {
        std::string text;
        float width = 0;
    };
    // The text broken into lines as it will be drawn (the font's metrics work headless).
    std::vector<Line> Layout() const;
    float lineHeight() const;
    // Size the whole text needs without wrapping (width) and with it (height).
    float preferredWidth() const;
    float preferredHeight() const;
    // Top-left of each laid-out line in local space (y grows up; the line's top).
    std::vector<Vector2> LineOrigins(const std::vector<Line>& lines) const;

    void PopulateMesh(UIMesh& mesh) const override;
    void Paint(UIPainter& painter) const override;

private:
    std::string _text;
};

} // namespace engine
