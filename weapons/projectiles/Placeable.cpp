#include "weapons/projectiles/Placeable.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/objects/DetachChildrenOnDestroy.h"
#include "weapons/projectiles/Explosible.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Korvane {

namespace {

// The surface's destroy handler, installed once per surface in front of whatever was
// there: it tells every placeable still on the surface's list. A placeable leaves the
// list when it goes, so nothing piles up on a surface that lives long.
struct SurfaceDispatch {
    DetachChildrenOnDestroy* surface;
    std::function<void()> previous;

    void operator()() const {
        if (previous) previous();
        std::vector<Ref<Transform>> children = surface->_detachChildren;
        for (const Ref<Transform>& child : children) {
            Transform* t = child.get();
            if (!t) continue;
            Placeable* placeable = t->gameObject().GetComponent<Placeable>();
            if (placeable && placeable->surface() == surface) placeable->SurfaceDestroyed(*surface);
        }
    }
};

} // namespace

void Placeable::OnEnable() {
    IsPlaced = false;
    StartRoutine(RestoreScale());
}

Routine Placeable::RestoreScale() {
    co_await NextFrame{};
    if (Transform* t = T.get()) t->SetLocalScale(_startScale);
}

void Placeable::OnDisable() {
    // A despawned charge is no longer the surface's business.
    if (DetachChildrenOnDestroy* surface = _surface.get()) {
        Transform* t = T.get();
        std::erase_if(surface->_detachChildren,
                      [t](const Ref<Transform>& entry) { return !entry || entry.get() == t; });
    }
    _surface = Ref<DetachChildrenOnDestroy>();
    _surfaceId = nullptr;
    IsPlaced = false;
}

void Placeable::OnDespawn() {
    Leave();
}

void Placeable::Leave() {
    Transform* t = T.get();
    if (t && t->parent()) t->SetParent(nullptr, true);
}

void Placeable::OnCollisionEnter(const Collision& collision) {
    Rigidbody* rb = _rb.get();
    Transform* t = T.get();
    if (!rb || !t || rb->isKinematic() || collision.contacts.empty()) return;
    Transform* parent = collision.transform;
    if (!parent && collision.collider) parent = &collision.collider->transform();
    if (!parent) return;
    // Two charges meeting in the air: the one that stuck first rides on the other, which flies
    // on to a surface of its own rather than sticking to what it carries.
    if (parent == t || parent->IsChildOf(*t)) return;
    rb->SetVelocity(Vector3::zero);
    rb->SetKinematic(true);
    t->SetParent(parent, true);
    const ContactPoint& contact = collision.contacts.front();
    t->SetPositionAndRotation(contact.point, Quaternion::LookRotation(-contact.normal));
    t->SetLocalScale(Vector3::one);
    const Vector3 world = t->lossyScale();
    auto divide = [](float want, float have) { return have != 0 ? want / have : want; };
    t->SetLocalScale(Vector3(divide(_placedScale.x, world.x), divide(_placedScale.y, world.y),
                             divide(_placedScale.z, world.z)));

    GameObject& surfaceObject = parent->gameObject();
    DetachChildrenOnDestroy* surface = surfaceObject.GetComponent<DetachChildrenOnDestroy>();
    if (!surface) surface = &surfaceObject.AddComponent<DetachChildrenOnDestroy>();
    surface->_detachChildren.emplace_back(t);
    if (!surface->CustomOnDestroy.target<SurfaceDispatch>())
        surface->CustomOnDestroy = SurfaceDispatch{surface, std::move(surface->CustomOnDestroy)};
    _surface = Ref<DetachChildrenOnDestroy>(surface);
    _surfaceId = surface;
    IsPlaced = true;
    OnPlaced.Invoke();
}

void Placeable::SurfaceDestroyed(const DetachChildrenOnDestroy& surface) {
    if (_surfaceId != &surface) return;
    _surface = Ref<DetachChildrenOnDestroy>();
    _surfaceId = nullptr;
    if (Explosible* explosive = _explosible.get()) explosive->ExplodeNow();
}

} // namespace Korvane
