/*
 * Keeps the lists of canvases and graphics, paints them, and turns pointer samples into hover,
 * press, drag, click and drop events. Window events and callers of SetPointer only append to
 * _samples; OnInput attaches the window, updates the layout and delivers the samples in order.
 * Deliver raycasts a sample, updates hover, then calls Press, Move or Release on the
 * PointerEventData kept for that pointer id. Painting and raycasting share CollectDrawOrder, so
 * what is drawn on top is hit first.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ImGuiHost.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPainter.h"

#include <SDL.h>
#include <algorithm>
#include <imgui.h>

namespace engine {

UISystem::UISystem(World& world) : _world(world) {
    world.System<RenderSystem>().AddOverlay(*this);
}

UISystem::~UISystem() {
    DetachWindow();
}

void UISystem::OnShutdown() {
    DetachWindow();
    // Looked up with FindSystem, since the render system may already be gone at shutdown.
    if (auto* render = _world.FindSystem<RenderSystem>()) render->RemoveOverlay(*this);
}

void UISystem::Register(Canvas& canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), &canvas) != _canvases.end()) return;
    // Numbers start at 1 and 0 means not numbered yet. A canvas that registers again keeps its
    // number, and with it its place among canvases of equal sortingOrder.
    if (canvas._sequence == 0) canvas._sequence = ++_canvasSequence;
    _canvases.push_back(&canvas);
}
void UISystem::Unregister(Canvas& canvas) {
    std::erase(_canvases, &canvas);
}
void UISystem::Register(Graphic& graphic) {
    if (std::find(_graphics.begin(), _graphics.end(), &graphic) == _graphics.end())
        _graphics.push_back(&graphic);
}
void UISystem::Unregister(Graphic& graphic) {
    std::erase(_graphics, &graphic);
}

void UISystem::UpdateLayout(bool force) {
    for (Canvas* canvas : _canvases) {
        if (!canvas->IsDestroyed()) canvas->UpdateRootLayout(force);
    }
}

// Lists graphics back to front: root canvases by sortingOrder, then depth first, with a parent
// before its children and siblings in child order.
void UISystem::CollectDrawOrder(std::vector<Graphic*>& out) {
    out.clear();
    std::vector<Canvas*> roots;
    for (Canvas* canvas : _canvases) {
        // Nested canvases are left out because the walk from their root reaches their graphics;
        // adding them would list those twice.
        if (!canvas->IsDestroyed() && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
            roots.push_back(canvas);
    }
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->sequence() < b->sequence();
    });
    std::vector<Graphic*> graphics;
    std::function<void(Transform&)> walk = [&](Transform& node) {
        GameObject& object = node.gameObject();
        // An inactive object hides its whole subtree, while a disabled graphic below drops out
        // alone.
        if (!object.activeSelf()) return;
        // The scratch vector is shared by all levels of the recursion, so it must be used up
        // before the walk goes on to the children, which clear it.
        graphics.clear();
        object.GetComponents(graphics);
        for (Graphic* graphic : graphics) {
            if (graphic->enabled()) out.push_back(graphic);
        }
        for (Transform* child : node.children())
            walk(*child);
    };
    for (Canvas* canvas : roots)
        walk(canvas->transform());
}

void UISystem::RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& results) {
    results.clear();
    UpdateLayout(false);
    std::vector<Graphic*> order;
    CollectDrawOrder(order);
    // Runs from the last drawn to the first, so results.front() is the topmost hit.
    for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i) {
        Graphic* graphic = order[static_cast<size_t>(i)];
        if (!graphic->raycastTarget) continue;
        if (!CanvasGroup::AllowsRaycasts(graphic->transform())) continue;
        Canvas* canvas = graphic->canvas();
        const Camera* camera = canvas ? canvas->eventCamera() : nullptr;
        // A null camera would make the rect test read the point as overlay pixels, so such a
        // canvas is skipped.
        if (canvas && canvas->renderMode == CanvasRenderMode::WorldSpace && !camera) continue;
        RectTransform& rect = graphic->rectTransform();
        Vector2 local;
        if (!RectTransform::ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) continue;
        if (!rect.rect().Contains(local)) continue;
        if (!graphic->IsRaycastLocationValid(local)) continue;
        results.push_back(RaycastResult{graphic, &graphic->gameObject(), canvas, i, screenPoint});
    }
}

GameObject* UISystem::RaycastTop(const Vector2& screenPoint) {
    std::vector<RaycastResult> results;
    RaycastAll(screenPoint, results);
    return results.empty() ? nullptr : results.front().gameObject;
}

void UISystem::SetPointer(int pointerId, const Vector2& position, bool pressed, PointerButton button) {
    // Queued rather than acted on, so a press and release between two updates are both delivered,
    // in order.
    _samples.push_back(Sample{pointerId, position, pressed, button, false});
}

void UISystem::RemovePointer(int pointerId) {
    Vector2 position;
    auto found = _pointers.find(pointerId);
    if (found != _pointers.end()) position = found->second.position;
    // The newest queued sample is ahead of the delivered state. With (10, 10) delivered and (50,
    // 20) still queued, the removal uses (50, 20) and so adds no movement of its own.
    for (auto it = _samples.rbegin(); it != _samples.rend(); ++it) {
        if (it->pointerId == pointerId) {
            position = it->position;
            break;
        }
    }
    _samples.push_back(Sample{pointerId, position, false, PointerButton::Left, true});
}

const PointerEventData* UISystem::GetPointer(int pointerId) const {
    auto found = _pointers.find(pointerId);
    // Points into _pointers; the entry is erased once a removal for this id has been delivered.
    return found == _pointers.end() ? nullptr : &found->second;
}

bool UISystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* data = GetPointer(pointerId);
    return data && data->pointerEnter.get() != nullptr;
}

void UISystem::OnInput() {
    AttachWindow();
    UpdateLayout(false);
    ProcessPointers();
}

void UISystem::ProcessPointers() {
    while (!_samples.empty()) {
        // Copied and popped before delivery, so a handler may call SetPointer; what it adds is
        // delivered in this same loop.
        Sample sample = _samples.front();
        _samples.pop_front();
        Deliver(sample);
    }
}

void UISystem::Deliver(const Sample& sample) {
    auto [it, created] = _pointers.try_emplace(sample.pointerId);
    PointerEventData& data = it->second;
    // A new pointer starts at the sample's position, which makes its first delta zero instead of a
    // jump from the origin.
    if (created) {
        data.pointerId = sample.pointerId;
        data.position = sample.position;
    }
    data.button = sample.button;
    // Must come before the position is overwritten: going from x 100 to 130 gives a delta of 30.
    data.delta = sample.position - data.position;
    data.position = sample.position;
    data.used = false;

    std::vector<RaycastResult> hits;
    RaycastAll(sample.position, hits);
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
    data.pointerCurrentRaycast = hit;
    data.enterEventCamera =
        hits.empty() || !hits.front().canvas ? nullptr : hits.front().canvas->eventCamera();
    // Hover comes first, so an object gets its enter event before the press. The camera set just
    // above is the one Press copies into pressEventCamera.
    UpdateHover(data, hit);

    if (sample.pressed && !data.pressed)
        Press(data, hit);
    else if (sample.pressed && data.pressed)
        Move(data);
    else if (!sample.pressed && data.pressed)
        Release(data, hit);

    // A removal sample is not pressed, so a pointer still held has been released above. Ending the
    // hover sends the exit events; after the erase, data no longer refers to anything.
    if (sample.remove) {
        UpdateHover(data, nullptr);
        _pointers.erase(sample.pointerId);
    }
}

void UISystem::UpdateHover(PointerEventData& data, GameObject* hit) {
    GameObject* previous = data.pointerEnter.get();
    if (previous == hit) return;
    // Exit the objects under the old one that are not above the new one, then enter.
    auto chain = [](GameObject* object) {
        std::vector<GameObject*> nodes;
        for (GameObject* node = object; node;
             node = node->transform().parent() ? &node->transform().parent()->gameObject() : nullptr)
            nodes.push_back(node);
        return nodes;
    };
    // The chains run from the object up to its root, and are empty for null. Moving from C to D,
    // both under B under A, exits C and enters D, while A and B get nothing.
    std::vector<GameObject*> oldChain = chain(previous), newChain = chain(hit);
    for (GameObject* node : oldChain) {
        // Once one ancestor is shared, all those above it are shared too.
        if (std::find(newChain.begin(), newChain.end(), node) != newChain.end()) break;
        ExecuteEvents::Execute<IPointerExitHandler>(
            node, [&data](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    // Set between the two loops: exit handlers still see the old object here, enter handlers the
    // new one.
    data.pointerEnter = hit;
    // Goes backwards, so outer objects are entered before inner ones.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        if (std::find(oldChain.begin(), oldChain.end(), *it) != oldChain.end()) continue;
        ExecuteEvents::Execute<IPointerEnterHandler>(
            *it, [&data](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

void UISystem::Press(PointerEventData& data, GameObject* hit) {
    data.pressed = true;
    data.pressPosition = data.position;
    data.delta = Vector2::zero;
    data.eligibleForClick = true;
    data.dragging = false;
    // Restored at each press, before the potential-drag handlers below get their chance to clear
    // it, as Slider does.
    data.useDragThreshold = true;
    data.pressEventCamera = data.enterEventCamera;
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An object that handles clicks but not presses still becomes the press target, so that
    // Release can match it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    float now = Time::realtimeSinceStartup();
    if (pressed && pressed == data.pointerPress.get() && now - data.clickTime < doubleClickTime)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = hit;
    // Searched for separately from the press target: a press can go to an inner control while the
    // drag belongs to an object above it.
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    data.pointerDrag = drag;
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&data](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void UISystem::Move(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.get();
    if (!drag) return;
    if (!data.dragging) {
        // Measured from where the press began, not from the last sample, so slow movement adds up.
        // If dragThreshold were 10, steps of 4 in one direction would start the drag at the third,
        // with 12.
        float moved = Vector2::Distance(data.position, data.pressPosition);
        if (data.useDragThreshold && moved < dragThreshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag,
                                                  [&data](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
        // A drag is not a click; a drag that another object took also ends that object's press.
        data.eligibleForClick = false;
        // When one object takes both press and drag, it stays pressed and gets its pointer up in
        // Release.
        if (GameObject* press = data.pointerPress.get(); press && press != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(press,
                                                      [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
        }
    }
    // pointerDrag is read again because OnBeginDrag receives data and can clear it. A held pointer
    // that did not move sends no drag event.
    if (data.dragging && data.delta != Vector2::zero && data.pointerDrag)
        ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(),
                                             [&data](IDragHandler& h) { h.OnDrag(data); });
}

void UISystem::Release(PointerEventData& data, GameObject* hit) {
    // A release that came with a move moves first.
    if (data.delta != Vector2::zero) Move(data);
    // Cleared before the handlers run. They follow in a fixed order: pointer up, then click or
    // drop, then end of drag.
    data.pressed = false;
    GameObject* press = data.pointerPress.get();
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // A click needs the release to find the same handler that took the press, and no drag in
    // between, since Move clears eligibleForClick.
    if (press && press == clickTarget && data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(
            press, [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
    } else if (data.dragging) {
        // A drop goes to what lies under the pointer at release, not to the dragged object.
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(hit, [&data](IDropHandler& h) { h.OnDrop(data); });
    }
    if (data.dragging && data.pointerDrag)
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(),
                                                [&data](IEndDragHandler& h) { h.OnEndDrag(data); });
    // Resets the press state so the next press starts fresh; pressPosition and the click fields
    // stay.
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.pointerDrag = nullptr;
}

void UISystem::PaintOverlay(OverlayContext& context) {
    // Picks up layout changes made after OnInput, so that painting uses current rects.
    UpdateLayout(false);
    std::vector<Graphic*> order;
    CollectDrawOrder(order);
    UIPainter painter(context);
    for (Graphic* graphic : order)
        graphic->Paint(painter);
}

// --- the window's mouse and fingers -----------------------------------------------

void UISystem::AttachWindow() {
    // Compared on each OnInput, so a replaced window is swapped in, and turning useWindowPointers
    // off detaches the old one.
    Window* window = useWindowPointers ? Window::Current() : nullptr;
    if (window == _window) return;
    DetachWindow();
    if (!window) return;
    _window = window;
    _windowEvents = window->events.Add([this](const SDL_Event& event) { OnWindowEvent(&event); });
    // Lets go of the window as it closes, so _window does not outlive it.
    _windowClosing = window->closing.Add([this] { DetachWindow(); });
}

void UISystem::DetachWindow() {
    if (!_window) return;
    _window->events.Remove(_windowEvents);
    _window->closing.Remove(_windowClosing);
    _window = nullptr;
    // The button's release can no longer arrive from this window, so the button counts as up.
    _mouseDown = false;
}

int UISystem::FingerPointer(int64_t fingerId, bool create) {
    auto found = _fingers.find(fingerId);
    if (found != _fingers.end()) return found->second;
    // A negative id tells OnWindowEvent to ignore a finger whose press was not seen.
    if (!create) return -2;
    int id = 0;
    // Finds the smallest id not in use: with 0 and 2 taken, the next finger gets 1. The break
    // skips the increment, so id stays on the free number.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [finger, pointer] : _fingers)
            taken = taken || pointer == id;
        if (!taken) break;
    }
    _fingers[fingerId] = id;
    return id;
}

void UISystem::OnWindowEvent(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    if (!_window) return;
    // Pointers over the engine's own windows (the quit prompt) belong to them.
    bool overlayWantsMouse = false;
    if (auto* render = _world.FindSystem<RenderSystem>(); render && render->hasWindow()) {
        // ImGui::GetIO reads the current context, so the host's context has to be made current
        // first.
        render->imgui().MakeCurrent();
        overlayWantsMouse = ImGui::GetIO().WantCaptureMouse;
    }
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // SDL also reports touches as mouse events under this id; the finger cases below handle
        // them, and taking both would count a touch twice.
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        SetPointer(
            kMousePointerId,
            _window->ToScreenPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
            _mouseDown);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Only the press is held back. A release still gets through, so a press begun earlier can
        // end, and after a blocked press _mouseDown stays false and motion just hovers.
        if (down && overlayWantsMouse) return;
        _mouseDown = down;
        SetPointer(
            kMousePointerId,
            _window->ToScreenPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
            down);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int id = FingerPointer(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
        if (id < 0) return;
        // SDL gives finger positions as 0 to 1 from the top left, while screen points grow upward:
        // y 0.25 on a height of 800 becomes 600.
        Vector2 position(event.tfinger.x * static_cast<float>(_window->drawableWidth()),
                         (1 - event.tfinger.y) * static_cast<float>(_window->drawableHeight()));
        if (event.type == SDL_FINGERUP) {
            SetPointer(id, position, false);
            // Queued after the release, so the press ends and its click is sent before the hover
            // is cleared.
            RemovePointer(id);
            // The id is free at once. A new finger that reuses it is queued behind the removal and
            // so starts as a fresh pointer.
            _fingers.erase(event.tfinger.fingerId);
        } else {
            SetPointer(id, position, true);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace engine
