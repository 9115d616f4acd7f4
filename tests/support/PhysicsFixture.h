/*
 * Lets a physics test build a scene in a few calls and later ask which contacts were reported.
 * PhysicsTest creates the objects in its own TestWorld, and a ContactRecorder added to one of them
 * turns each callback into a Hit that can be counted or looked up. The helpers only build;
 * stepping the world is left to the test.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing {

// Vectors closer than `tolerance`.
inline ::testing::AssertionResult VectorNear(const Vector3& actual, const Vector3& expected,
                                             float tolerance = 1e-3f) {
    float distance = Vector3::Distance(actual, expected);
    // A distance of NaN compares false here, so a vector with NaN in it is reported as a failure.
    if (distance <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is " << distance << " from ("
           << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Records every contact callback its object receives, as "Enter:<other object>" etc.
class ContactRecorder : public Component {
public:
    // One callback, with its values copied so they can be checked after the step. The rigidbody is
    // a plain pointer that doesn't keep the body alive: use it only while that body exists.
    struct Hit {
        std::string kind;
        std::string other;
        Vector3 impulse;
        Vector3 relativeVelocity;
        std::vector<ContactPoint> contacts;
        Rigidbody* rigidbody = nullptr;
        float time = 0.0f;
    };
    std::vector<Hit> hits;

    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other); }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c); }

    // The kind must match the recorded text exactly, as in "TriggerEnter"; a misspelt one gives 0,
    // not an error. Stay callbacks add one hit each, so their count grows with the length of the
    // contact.
    int Count(std::string_view kind) const {
        int n = 0;
        for (const Hit& hit : hits)
            n += hit.kind == kind ? 1 : 0;
        return n;
    }
    int Count(std::string_view kind, std::string_view other) const {
        int n = 0;
        for (const Hit& hit : hits)
            n += hit.kind == kind && hit.other == other ? 1 : 0;
        return n;
    }
    // Returns the oldest hit of the kind, or null if there is none. The pointer leads into hits,
    // so another callback or Clear can make it invalid; read it before stepping the world again.
    const Hit* First(std::string_view kind) const {
        for (const Hit& hit : hits)
            if (hit.kind == kind) return &hit;
        return nullptr;
    }
    void Clear() { hits.clear(); }

private:
    // A trigger callback brings only the other collider, so impulse, relative velocity and
    // contacts keep their default values.
    void Add(const char* kind, Collider& other) {
        hits.push_back(
            Hit{kind, other.gameObject().name(), {}, {}, {}, other.attachedRigidbody(), Time::time()});
    }
    void Add(const char* kind, const Collision& c) {
        hits.push_back(Hit{kind, c.collider->gameObject().name(), c.impulse, c.relativeVelocity, c.contacts,
                           c.rigidbody, Time::time()});
    }
};

// A test world with helpers to build physics scenes.
class PhysicsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests don't share objects through this
    // world.
    TestWorld world;

    GameObject& Object(std::string_view name, const Vector3& position, Transform* parent = nullptr) {
        GameObject& object = world.Create(name, parent);
        object.transform().SetPosition(position);
        return object;
    }
    // A static box ground whose top face is at `top`.
    BoxCollider& Ground(float top = 0.0f, std::string_view name = "Ground") {
        // The box is 1 high and centred on its object, so its centre lies half a unit below the
        // top: with top = 2 the centre is at y = 1.5 and the box reaches from 1 to 2.
        GameObject& object = Object(name, Vector3(0, top - 0.5f, 0));
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(Vector3(100, 1, 100));
        return box;
    }
    // No Rigidbody is added, which is what sets this and StaticSphere apart from the dynamic
    // helpers.
    BoxCollider& StaticBox(std::string_view name, const Vector3& position, const Vector3& size) {
        auto& box = Object(name, position).AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    SphereCollider& StaticSphere(std::string_view name, const Vector3& position, float radius) {
        auto& sphere = Object(name, position).AddComponent<SphereCollider>();
        sphere.SetRadius(radius);
        return sphere;
    }
    // Returns the body, since that is what tests push and measure; its collider sits on the same
    // game object.
    Rigidbody& DynamicBox(std::string_view name, const Vector3& position, const Vector3& size = Vector3::one,
                          float mass = 1.0f) {
        GameObject& object = Object(name, position);
        object.AddComponent<BoxCollider>().SetSize(size);
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(mass);
        return body;
    }
    Rigidbody& DynamicSphere(std::string_view name, const Vector3& position, float radius = 0.5f,
                             float mass = 1.0f) {
        GameObject& object = Object(name, position);
        object.AddComponent<SphereCollider>().SetRadius(radius);
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(mass);
        return body;
    }
};

} // namespace engine::testing
