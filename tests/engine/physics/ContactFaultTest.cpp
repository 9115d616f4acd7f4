/*
 * Checks that an exception thrown in a contact callback stays contained: the throwing component
 * ends up disabled, an error is logged, and another receiver on the same object still hears the
 * contact. One loop covers the collision and the trigger callback in the same world.
 */
#include "tests/support/PhysicsFixture.h"

#include <stdexcept>

using namespace engine;
using engine::testing::ContactRecorder;

namespace {

// Throws on its first contact of either kind.
class ThrowOnContact : public Component {
public:
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("bad landing"); }
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("bad trigger"); }
};

class ContactFault : public engine::testing::PhysicsTest {};

} // namespace

TEST_F(ContactFault, AThrowingContactCallbackDisablesOnlyItsComponent) {
    for (bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger" : "collision");
        // Cleared so that the message found below comes from this case.
        world.log().Clear();
        // The floors reach x = -5..5 and 15..25, so the trigger case stays clear of the first
        // floor and ball.
        BoxCollider& floor =
            StaticBox(trigger ? "zone" : "floor", Vector3(trigger ? 20.0f : 0.0f, 0, 0), Vector3(10, 1, 10));
        floor.SetTrigger(trigger);
        Rigidbody& ball = DynamicSphere("ball", Vector3(trigger ? 20.0f : 0.0f, 1.2f, 0));
        auto& faulty = ball.gameObject().AddComponent<ThrowOnContact>();
        auto& recorder = ball.gameObject().AddComponent<ContactRecorder>();
        world.Seconds(1);
        EXPECT_FALSE(faulty.enabled());
        EXPECT_TRUE(world.log().Contains(
            LogLevel::Error, trigger ? "OnTriggerEnter of 'ball' (ThrowOnContact) threw: bad trigger"
                                     : "OnCollisionEnter of 'ball' (ThrowOnContact) threw: bad landing"));
        EXPECT_FALSE(recorder.hits.empty()) << "the other receiver on the object still hears the contact";
    }
}
