#pragma once

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/render/Overlay.h"
#include "engine/ui/PointerEvents.h"

#include <deque>
#include <map>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class Window;

struct RaycastResult {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0; // drawing position: higher is drawn later (on top)
    Vector2 screenPosition;
};

// The interface's event system and painter. Pointers come from the window (the
// mouse as pointer -1, fingers as 0, 1, ...) and from SetPointer, which the input
// layer or a test feeds; samples queue up and are delivered in order during the
// input step of the frame (or at once by ProcessPointers). Each press, move and
// release goes to the top-most raycast target under the pointer: down, up and click
// go to the nearest object up the hierarchy that handles them, a drag goes to the
// nearest object that handles drags (begin once the pointer moved dragThreshold
// pixels, then drag, then end). Once a drag began the press no longer clicks, and
// when another object took the drag, the pressed one gets its pointer-up at once.
// Drawing follows canvas sortingOrder and hierarchy order; hits go the other way round.
class UISystem final : public WorldSystem, public IOverlayPainter {
public:
    static constexpr int kMousePointerId = -1;

    explicit UISystem(World& world);
    ~UISystem() override;

    int Order() const override { return 100; }
    void OnInput() override;
    void OnShutdown() override;
    int overlayOrder() const override { return 0; }
    void PaintOverlay(OverlayContext& context) override;

    // Pixels a pressed pointer must move before a drag begins.
    float dragThreshold = 10;
    // Two clicks on the same object within this many seconds (real time) count as a double click.
    float doubleClickTime = 0.3f;
    // Take the mouse and touches of the window when there is one.
    bool useWindowPointers = true;

    // A pointer sample: screen pixels with (0, 0) at the bottom-left.
    void SetPointer(int pointerId, const Vector2& position, bool pressed,
                    PointerButton button = PointerButton::Left);
    // The pointer went away (a lifted finger): released if pressed, then forgotten.
    void RemovePointer(int pointerId);
    // Delivers the queued samples now.
    void ProcessPointers();
    const PointerEventData* GetPointer(int pointerId) const;
    bool IsPointerOverGameObject(int pointerId = kMousePointerId) const;

    // Every raycast target under the point, top-most first.
    void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& results);
    GameObject* RaycastTop(const Vector2& screenPoint);

    // Graphics in drawing order (bottom first), as they will be painted.
    void CollectDrawOrder(std::vector<Graphic*>& out);
    // Lays out the root canvases for the current screen size (all when forced).
    void UpdateLayout(bool force = false);

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    void Register(Graphic& graphic);
    void Unregister(Graphic& graphic);
    const std::vector<Canvas*>& canvases() const { return _canvases; }

private:
    struct Sample {
        int pointerId;
        Vector2 position;
        bool pressed;
        PointerButton button;
        bool remove;
    };
    void Deliver(const Sample& sample);
    void Press(PointerEventData& data, GameObject* hit);
    void Release(PointerEventData& data, GameObject* hit);
    void Move(PointerEventData& data);
    void UpdateHover(PointerEventData& data, GameObject* hit);
    void AttachWindow();
    void DetachWindow();
    void OnWindowEvent(const void* event);
    int FingerPointer(int64_t fingerId, bool create);

    World& _world;
    std::vector<Canvas*> _canvases;
    std::vector<Graphic*> _graphics;
    uint64_t _canvasSequence = 0;
    std::deque<Sample> _samples;
    std::map<int, PointerEventData> _pointers;
    std::map<int64_t, int> _fingers;
    Window* _window = nullptr;
    Connection _windowEvents;
    Connection _windowClosing;
    bool _mouseDown = false;
};

} // namespace engine
