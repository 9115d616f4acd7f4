#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector.h"

#include <vector>

namespace engine {

class Camera;
class GameObject;

enum class PointerButton { Left, Right, Middle };

// One pointer (the mouse, a finger, or a pointer fed by code) as the interface sees
// it. Positions are screen pixels, (0, 0) at the bottom-left. The objects are held
// weakly: one destroyed mid-gesture reads null.
struct PointerEventData {
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    bool pressed = false;
    bool dragging = false;
    // A drag begins once the pointer moved the drag threshold from the press (a
    // handler of OnInitializePotentialDrag may switch that off).
    bool useDragThreshold = true;
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = -1;
    Ref<GameObject> pointerEnter;    // the object under the pointer
    Ref<GameObject> pointerPress;    // the object that took the press (or will take the click)
    Ref<GameObject> rawPointerPress; // the object hit at the press
    Ref<GameObject> pointerDrag;     // the object that takes the drag
    Ref<GameObject> pointerCurrentRaycast;
    Camera* enterEventCamera = nullptr; // the camera of a world-space canvas; none for overlays
    Camera* pressEventCamera = nullptr;
    bool used = false;

    void Use() { used = true; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};

// Delivery of pointer events: to the components of one object that implement the
// handler (enabled, on an active object), or up the hierarchy from an object to the
// first one that has such a component.
namespace ExecuteEvents {

template <class Handler>
std::vector<Handler*> HandlersOn(GameObject* object);
// The object that would take the event: `object` or the nearest ancestor with a handler.
template <class Handler>
GameObject* GetEventHandler(GameObject* object);
// Calls fn(handler) on each handler of `object`; true when there was one.
template <class Handler, class Fn>
bool Execute(GameObject* object, Fn&& fn);
// Execute on GetEventHandler(object); returns the object that took it, or nullptr.
template <class Handler, class Fn>
GameObject* ExecuteHierarchy(GameObject* object, Fn&& fn);

} // namespace ExecuteEvents

} // namespace engine

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::ExecuteEvents {

template <class Handler>
std::vector<Handler*> HandlersOn(GameObject* object) {
    std::vector<Handler*> handlers;
    if (!object || object->IsDestroyed() || !object->activeInHierarchy()) return handlers;
    for (const auto& component : object->components()) {
        if (component->IsDestroyed() || !component->enabled()) continue;
        if (auto* handler = dynamic_cast<Handler*>(component.get())) handlers.push_back(handler);
    }
    return handlers;
}

template <class Handler>
GameObject* GetEventHandler(GameObject* object) {
    for (GameObject* node = object; node;
         node = node->transform().parent() ? &node->transform().parent()->gameObject() : nullptr) {
        if (!HandlersOn<Handler>(node).empty()) return node;
    }
    return nullptr;
}

template <class Handler, class Fn>
bool Execute(GameObject* object, Fn&& fn) {
    std::vector<Handler*> handlers = HandlersOn<Handler>(object);
    Ref<GameObject> alive(object);
    for (Handler* handler : handlers) {
        if (!alive) break;
        fn(*handler);
    }
    return !handlers.empty();
}

template <class Handler, class Fn>
GameObject* ExecuteHierarchy(GameObject* object, Fn&& fn) {
    GameObject* target = GetEventHandler<Handler>(object);
    if (target) Execute<Handler>(target, fn);
    return target;
}

} // namespace engine::ExecuteEvents
