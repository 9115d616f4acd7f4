/*
 * Turns the contacts Bullet holds after a step into Enter, Stay and Exit callbacks on the
 * components of both sides. CollectContacts matches contact points to the collider pairs
 * remembered in _pairs and queues events without calling any component; DispatchEvents then hands
 * the queue to Deliver, which calls each side in turn. Pairs carry a step stamp, which shows
 * whether they were seen this step, and a generation, which ties a queued event to one stretch of
 * touching. EndPairsOf works outside that cycle: it drops a collider's pairs and sends their exits
 * at once.
 */
#include "engine/core/GameCode.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

namespace {
// Surfaces closer than this count as touching (triggers need a true overlap).
constexpr float kContactOffset = 0.01f;

// Any component outside these four kinds counts as a listener, whether or not it does anything in
// its contact callbacks.
bool IsPhysicsComponent(const Component* component) {
    return dynamic_cast<const Collider*>(component) || dynamic_cast<const Rigidbody*>(component) ||
           dynamic_cast<const Joint*>(component) || dynamic_cast<const Transform*>(component);
}

// Worked out again whenever a component is added to or removed from the object (its
// count alone can stay the same across a frame that adds one and removes another).
bool ObjectListens(const GameObject& object, uint32_t& checkedVersion, bool& listens) {
    if (object.componentVersion() != checkedVersion) {
        checkedVersion = object.componentVersion();
        listens = false;
        for (const auto& component : object.components()) {
            if (!IsPhysicsComponent(component.get())) {
                listens = true;
                break;
            }
        }
    }
    return listens;
}

// Walks by index and asks for the size on every turn, since a callback may add components to the
// object being walked. The destroyed check passes over components that an earlier callback in the
// same walk destroyed.
template <class Fn>
void CallComponents(GameObject& object, Fn&& fn) {
    const auto& components = object.components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* component = components[i].get();
        if (!component->IsDestroyed()) fn(*component);
    }
}
} // namespace

// A hosted collider takes its host's body, which is null when the host has none; the search
// through FindBody is left for colliders without a host.
Rigidbody* PhysicsScene::AttachedBody(const Collider& collider) {
    if (collider._host) return collider._host->body;
    return FindBody(collider);
}

// Asks the same two objects that ForReceivers would call, so a send can stop before it prepares
// anything.
bool PhysicsScene::HasListeners(Collider& receiver) {
    if (ObjectListens(receiver.gameObject(), receiver._listenerCheck, receiver._listens)) return true;
    Rigidbody* body = AttachedBody(receiver);
    return body && &body->gameObject() != &receiver.gameObject() &&
           ObjectListens(body->gameObject(), body->_listenerCheck, body->_listens);
}

// Two caches work together: while the global epoch stands, the stored answer is returned at once;
// when it has moved, ObjectListens compares each object's own version and rescans just those that
// changed.
bool PhysicsScene::ObjectHasListeners(PhysicsObject& object) {
    const uint64_t epoch = GameObject::componentEpoch();
    if (object.listenEpoch == epoch) return object.listens;
    object.listenEpoch = epoch;
    object.listens = false;
    if (object.body && object.body->_scene &&
        ObjectListens(object.body->gameObject(), object.body->_listenerCheck, object.body->_listens)) {
        object.listens = true;
    } else {
        // Reached also when the body's object does not listen: colliders may sit on other objects
        // with listeners of their own. Empty slots in the list are passed over.
        for (Collider* collider : object.colliders) {
            if (collider &&
                ObjectListens(collider->gameObject(), collider->_listenerCheck, collider->_listens)) {
                object.listens = true;
                break;
            }
        }
    }
    return object.listens;
}

// Both objects are settled before the first callback, so a callback that changes the collider's
// attachment does not change who hears this event. When body and collider share an object, it is
// called once.
template <class Fn>
void PhysicsScene::ForReceivers(Collider& receiver, Fn&& fn) {
    GameObject& own = receiver.gameObject();
    Rigidbody* body = AttachedBody(receiver);
    GameObject* bodyObject = body ? &body->gameObject() : nullptr;
    CallComponents(own, fn);
    if (bodyObject && bodyObject != &own) CallComponents(*bodyObject, fn);
}

// Works in two passes: the first stamps every pair found touching with the current step, the
// second turns stamps into events. _stepIndex must have moved on since the last call, or pairs
// that ended would still look current and send no Exit.
void PhysicsScene::CollectContacts() {
    const uint32_t step = _stepIndex;
    const uint64_t epoch = GameObject::componentEpoch();
    auto listens = [epoch](PhysicsObject& object) {
        return object.listenEpoch == epoch ? object.listens : ObjectHasListeners(object);
    };
    int count = _dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        int points = manifold->getNumContacts();

        // A manifold can outlive its points. Its pair stays unstamped here, which is what lets the
        // second pass end it.
        if (points == 0) continue;
        const btCollisionObject* objectA = manifold->getBody0();
        const btCollisionObject* objectB = manifold->getBody1();
        // A resting pair keeps its state as it was (no Stay, no Exit), so there is nothing
        // to read from it; and a pair that no component on either side hears about need
        // not be followed at all.
        if (!objectA->isActive() && !objectB->isActive()) continue;
        auto* a = static_cast<PhysicsObject*>(objectA->getUserPointer());
        auto* b = static_cast<PhysicsObject*>(objectB->getUserPointer());
        if (!a || !b) continue;
        if (!listens(*a) && !listens(*b)) continue;
        bool checkChildren = a->mixed || b->mixed;
        // Neighbouring points often belong to the same two colliders, so the last pair is kept to
        // save a lookup. It is replaced at every lookup and so is not used past another insertion.
        Collider* lastA = nullptr;
        Collider* lastB = nullptr;
        PairInfo* last = nullptr;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            Collider* ca = a->ColliderAt(point.m_index0);
            Collider* cb = b->ColliderAt(point.m_index1);
            if (!ca || !cb || ca == cb) continue;
            bool trigger = ca->_isTrigger || cb->_isTrigger;
            float distance = point.getDistance();
            // At a distance of 0.005 a solid pair counts as touching (limit 0.01), while a trigger
            // pair does not (limit 0).
            if (distance > (trigger ? 0.0f : kContactOffset)) continue;
            if (checkChildren && !CollidersMayTouch(*ca, *cb)) continue;
            PairInfo* found = last;
            bool inserted = false;
            if (ca != lastA || cb != lastB) {
                auto [it, added] = _pairs.try_emplace(KeyOf(*ca, *cb));
                found = &it->second;
                inserted = added;
                lastA = ca;
                lastB = cb;
                last = found;
            }
            PairInfo& info = *found;
            if (inserted) {
                // Sides are ordered by instance ID, not by Bullet's body order: with IDs 7 and 3,
                // info.a is the collider with 3.
                bool caFirst = ca->GetInstanceID() < cb->GetInstanceID();
                info.a = caFirst ? ca : cb;
                info.b = caFirst ? cb : ca;
                // A pair that ends and starts again gets a new number, so events queued for the
                // earlier touch no longer match in PairAlive.
                info.generation = _nextGeneration++;
                info.isNew = true;
                // Any step other than the current one makes the block below set up the new pair's
                // points, impulse and trigger flag.
                info.step = step - 1;
                ++ca->_pairCount;
                ++cb->_pairCount;
            }
            // The pair's first point in this step throws away the previous step's data; later
            // points, even from another manifold, add to it.
            if (info.step != step) {
                info.step = step;
                info.points.clear();
                info.impulseOnA = Vector3::zero;
                info.trigger = trigger;
            }
            if (trigger) continue;
            // Bullet's normal points out of body 1 toward body 0, and the solver pushed
            // body 0 along it.
            bool aIsBody0 = info.a == ca;
            btVector3 normal = point.m_normalWorldOnB;
            btVector3 impulse = normal * point.m_appliedImpulse +
                                point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            ContactPoint contact;
            contact.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            // Points are stored as side a sees them. If Bullet's normal is (0, 1, 0) and info.a is
            // body 1, (0, -1, 0) is stored, and the impulse is negated likewise.
            contact.normal = FromBt(aIsBody0 ? normal : -normal);
            contact.separation = distance;
            // This is the normal part alone; the pair's impulseOnA also sums both friction
            // directions.
            contact.impulse = point.m_appliedImpulse;
            contact.thisCollider = info.a;
            contact.otherCollider = info.b;
            info.points.push_back(contact);
            info.impulseOnA += FromBt(aIsBody0 ? impulse : -impulse);
        }
    }

    // Events still undelivered from an earlier collection are dropped here.
    _events.clear();
    _stays.clear();
    _exits.clear();
    auto awake = [](const Collider* collider) {
        return collider->_host && collider->_host->object && collider->_host->object->isActive();
    };
    auto event = [](EventType type, const PairKey& key, const PairInfo& info) {
        return ContactEvent{type, info.trigger, info.a, info.b, key, info.generation};
    };
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        PairInfo& info = it->second;
        // A resting pair still ends if a collider has lost its host or the two may no longer
        // touch. Otherwise the new stamp keeps it, along with the points from its last awake step.
        if (info.step != step && info.a->_host && info.b->_host && !awake(info.a) && !awake(info.b) &&
            CollidersMayTouch(*info.a, *info.b)) {
            // Both sides at rest: the pair was skipped above and still touches.
            info.step = step;
            ++it;
            continue;
        }
        if (info.step != step) {
            // The event copies the colliders, key and generation because the pair is erased right
            // after; Exit events are therefore delivered without looking the pair up.
            _exits.push_back(event(EventType::Exit, it->first, info));
            --info.a->_pairCount;
            --info.b->_pairCount;
            it = _pairs.erase(it);
            continue;
        }
        if (info.isNew) {
            info.isNew = false;
            _events.push_back(event(EventType::Enter, it->first, info));
        } else if (awake(info.a) || awake(info.b)) {
            _stays.push_back(event(EventType::Stay, it->first, info));
        }
        ++it;
    }
    _events.insert(_events.end(), _stays.begin(), _stays.end());
    _events.insert(_events.end(), _exits.begin(), _exits.end());
    // Triggers first, then collisions; each in the order enter, stay, exit.
    std::stable_partition(_events.begin(), _events.end(), [](const ContactEvent& e) { return e.trigger; });
}

// Reads both colliders before the map, so they must still be in memory even when marked destroyed.
bool PhysicsScene::PairAlive(const ContactEvent& event) const {
    if (event.a->IsDestroyed() || event.b->IsDestroyed()) return false;
    auto it = _pairs.find(event.key);
    return it != _pairs.end() && it->second.generation == event.generation;
}

void PhysicsScene::DispatchEvents() {
    if (_events.empty()) return;
    std::vector<ContactEvent> events;
    // The queue is taken out first, so callbacks that touch _events cannot disturb the loop.
    events.swap(_events);
    for (const ContactEvent& event : events)
        Deliver(event);
    events.clear();
    if (_events.empty()) _events.swap(events); // keep the capacity
}

// Enter and Stay are checked before each side, because the first side's callbacks may destroy a
// collider or end the pair. An Exit goes to both sides regardless, its pair being gone already.
void PhysicsScene::Deliver(const ContactEvent& event) {
    if (_shuttingDown) return;
    bool exit = event.type == EventType::Exit;
    if (!exit && !PairAlive(event)) return;
    Collider& a = *event.a;
    Collider& b = *event.b;
    if (event.trigger) {
        SendTrigger(event.type, a, b);
        if (!exit && !PairAlive(event)) return;
        SendTrigger(event.type, b, a);
    } else {
        SendCollision(event, a, b, true);
        if (!exit && !PairAlive(event)) return;
        SendCollision(event, b, a, false);
    }
}

void PhysicsScene::SendTrigger(EventType type, Collider& receiver, Collider& other) {
    if (!HasListeners(receiver)) return;
    ForReceivers(receiver, [&](Component& component) {
        switch (type) {
        case EventType::Enter:
            GameCode::Call(&component, "OnTriggerEnter", [&] { component.OnTriggerEnter(other); });
            break;
        case EventType::Stay:
            GameCode::Call(&component, "OnTriggerStay", [&] { component.OnTriggerStay(other); });
            break;
        case EventType::Exit:
            GameCode::Call(&component, "OnTriggerExit", [&] { component.OnTriggerExit(other); });
            break;
        }
    });
}

void PhysicsScene::SendCollision(const ContactEvent& event, Collider& receiver, Collider& other,
                                 bool receiverIsA) {
    if (!HasListeners(receiver)) return;
    // Each nesting depth has its own Collision: if a callback running with slot 0 ends another
    // pair, that delivery fills slot 1 and leaves the outer one's data alone.
    if (_collisionDepth >= _scratch.size()) _scratch.resize(_collisionDepth + 1);
    Collision& collision = _scratch[_collisionDepth];
    Rigidbody* otherBody = AttachedBody(other);
    Rigidbody* ownBody = AttachedBody(receiver);
    collision.collider = &other;
    collision.rigidbody = otherBody;
    collision.gameObject = otherBody ? &otherBody->gameObject() : &other.gameObject();
    collision.transform = otherBody ? &otherBody->transform() : &other.transform();
    // The slot is reused, so old values must go. An Exit keeps these empty values, as its pair has
    // left _pairs.
    collision.contacts.clear();
    collision.impulse = Vector3::zero;
    collision.relativeVelocity = Vector3::zero;
    if (event.type != EventType::Exit) {
        auto it = _pairs.find(event.key);
        if (it != _pairs.end()) {
            const PairInfo& info = it->second;
            collision.impulse = receiverIsA ? info.impulseOnA : -info.impulseOnA;
            // A side without a body, or whose body is in no scene, counts as standing still. A
            // receiver at (0, -5, 0) landing on such a side gets a relative velocity of (0, 5, 0).
            Vector3 otherVelocity =
                otherBody && otherBody->_scene ? otherBody->_preStepVelocity : Vector3::zero;
            Vector3 ownVelocity = ownBody && ownBody->_scene ? ownBody->_preStepVelocity : Vector3::zero;
            collision.relativeVelocity = otherVelocity - ownVelocity;
            for (const ContactPoint& point : info.points) {
                // Works on a copy, since the stored points must keep side a's view while side b
                // gets the normal and colliders swapped.
                ContactPoint seen = point;
                if (!receiverIsA) {
                    seen.normal = -point.normal;
                    seen.thisCollider = point.otherCollider;
                    seen.otherCollider = point.thisCollider;
                }
                collision.contacts.push_back(seen);
            }
        }
    }
    // Raised before any callback runs, so that a nested send picks the next slot.
    ++_collisionDepth;
    ForReceivers(receiver, [&](Component& component) {
        switch (event.type) {
        case EventType::Enter:
            GameCode::Call(&component, "OnCollisionEnter", [&] { component.OnCollisionEnter(collision); });
            break;
        case EventType::Stay:
            GameCode::Call(&component, "OnCollisionStay", [&] { component.OnCollisionStay(collision); });
            break;
        case EventType::Exit:
            GameCode::Call(&component, "OnCollisionExit", [&] { component.OnCollisionExit(collision); });
            break;
        }
    });
    --_collisionDepth;
}

// The pair count spares colliders that touch nothing a walk over all pairs.
void PhysicsScene::EndPairsOf(Collider& collider) {
    if (collider._pairCount <= 0) return;
    std::vector<ContactEvent> exits;
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        PairInfo& info = it->second;
        if (info.a != &collider && info.b != &collider) {
            ++it;
            continue;
        }
        // Exits are gathered first and delivered after the loop, because a callback may change
        // _pairs and upset the iterator. Enter or Stay events still queued for these pairs then
        // fail PairAlive.
        exits.push_back(
            ContactEvent{EventType::Exit, info.trigger, info.a, info.b, it->first, info.generation});
        --info.a->_pairCount;
        --info.b->_pairCount;
        it = _pairs.erase(it);
    }
    // During shutdown the pairs and counts are still cleared, but no component is told.
    if (_shuttingDown) return;
    for (const ContactEvent& event : exits)
        Deliver(event);
}

} // namespace engine
