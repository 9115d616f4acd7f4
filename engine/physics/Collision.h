#pragma once

#include "engine/core/Vector.h"

#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// One point of a contact, as seen by the receiving collider.
struct ContactPoint {
    Vector3 point;
    // Points out of the other collider's surface toward the receiving one.
    Vector3 normal;
    // Distance between the surfaces at this point; negative while they overlap.
    float separation = 0.0f;
    // Normal impulse of this point in the last step (N s).
    float impulse = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Stay/Exit receive. Every pointer is valid for the length of the
// callback; keep a Ref for anything held longer.
struct Collision {
    // The other collider, its rigid body (none for static geometry), and the object and
    // transform of that body (of the collider itself when it has no body).
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Impulse the step applied to the receiving body through this pair's contacts
    // (N s, normal and friction parts summed over the contacts).
    Vector3 impulse;
    // The other's velocity minus the receiver's, both taken before the step resolved the
    // contact (zero for static geometry).
    Vector3 relativeVelocity;
    // Empty on Exit.
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

} // namespace engine
