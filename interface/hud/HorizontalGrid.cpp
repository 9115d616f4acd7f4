/*
 * Measures the whole row first, then walks it from the left edge, placing each item by its centre.
 */
#include "interface/hud/HorizontalGrid.h"

#include "engine/ui/RectTransform.h"

using namespace engine;

void HorizontalGrid::PlaceItems() {
    if (Items.empty()) return;
    float total = _offset * static_cast<float>(Items.size() - 1);
    for (const auto& item : Items)
        if (item) total += item->rect().width;
    // Widths 100 and 50 with an offset of 10 total 160: x starts at -80 and the centres land at
    // -30 and 55.
    float x = -total / 2;
    for (const auto& item : Items) {
        if (!item) continue;
        const float width = item->rect().width;
        item->SetAnchoredPosition(Vector2(x + width / 2, 0));
        x += width + _offset;
    }
}
