#include "tests/support/PhysicsFixture.h"

namespace engine::testing {
namespace {

// A large trigger box turned 45 degrees about the vertical, and a small kinematic ball
// that game code places in and around it: deep inside, near a face, and at spots the box
// would hold if it were not turned (and the other way round).
class TriggerVolume : public PhysicsTest {
protected:
    static constexpr float kHalf = 10;
    Quaternion turn = Quaternion::Euler(0, 45, 0);

    ContactRecorder& Volume() {
        GameObject& object = Object("Volume", Vector3::zero);
        object.transform().SetRotation(turn);
        auto& volume = object.AddComponent<BoxCollider>();
        volume.SetSize(Vector3(2 * kHalf, 2 * kHalf, 2 * kHalf));
        volume.SetTrigger(true);
        return object.AddComponent<ContactRecorder>();
    }
    Rigidbody& Ball(const Vector3& position) {
        Rigidbody& ball = DynamicSphere("Ball", position, 0.25f);
        ball.SetKinematic(true);
        return ball;
    }
    // A point given in the box's own frame.
    Vector3 InBox(float x, float z) const { return turn * Vector3(x, 0, z); }
};

TEST_F(TriggerVolume, ABallDeepInsideStaysEveryStepAndExitsOnceWhereverItLeaves) {
    ContactRecorder& volume = Volume();
    Rigidbody& ball = Ball(Vector3(0, 30, 0));
    world.FixedSteps(1);
    EXPECT_EQ(volume.Count("TriggerEnter"), 0);

    struct Case {
        const char* what;
        Vector3 at;
        bool inside;
    };
    const Case cases[] = {
        {"deep inside", Vector3::zero, true},
        {"past the unturned box's face, inside the turned one", Vector3(12, 0, 0), true},
        {"inside the unturned box's corner, outside the turned one", Vector3(9, 0, 9), false},
        {"back in the middle", Vector3(1, 2, -1), true},
        {"touching a face from inside", InBox(kHalf - 0.1f, 0), true},
        {"just past that face", InBox(kHalf + 0.3f, 0), false},
        {"a hair inside the far face", InBox(0, -(kHalf - 0.3f)), true},
    };
    int enters = 0, exits = 0, stays = 0;
    bool inside = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ball.transform().SetPosition(c.at);
        world.FixedSteps(1);
        if (c.inside && !inside) ++enters;
        if (!c.inside && inside) ++exits;
        if (c.inside && inside) ++stays;
        EXPECT_EQ(volume.Count("TriggerEnter"), enters);
        EXPECT_EQ(volume.Count("TriggerExit"), exits);
        EXPECT_EQ(volume.Count("TriggerStay"), stays);
        // Standing still there: a Stay a step while inside, nothing while outside.
        world.FixedSteps(3);
        if (c.inside) stays += 3;
        EXPECT_EQ(volume.Count("TriggerStay"), stays);
        EXPECT_EQ(volume.Count("TriggerEnter"), enters);
        EXPECT_EQ(volume.Count("TriggerExit"), exits);
        inside = c.inside;
    }
}

// A body of two colliders, one of which leaves through a face and comes back deep inside:
// the one that came back enters again though the other never left.
TEST_F(TriggerVolume, EachColliderOfABodyThatComesBackInsideEntersAgain) {
    ContactRecorder& volume = Volume();
    GameObject& root = Object("Body", Vector3(0, 30, 0));
    for (float x : {0.0f, 1.0f}) {
        GameObject& part = Object(x == 0 ? "Near" : "Far", Vector3::zero, &root.transform());
        part.transform().SetLocalPosition(Vector3(x, 0, 0));
        part.AddComponent<BoxCollider>().SetSize(Vector3(0.4f, 0.4f, 0.4f));
    }
    root.AddComponent<Rigidbody>().SetKinematic(true);
    world.FixedSteps(1);
    root.transform().SetPosition(Vector3::zero);
    world.FixedSteps(2);
    EXPECT_EQ(volume.Count("TriggerEnter"), 2);
    root.transform().SetPosition(InBox(kHalf - 0.5f, 0));
    root.transform().SetRotation(turn);
    world.FixedSteps(2);
    EXPECT_EQ(volume.Count("TriggerExit", "Far"), 1);
    EXPECT_EQ(volume.Count("TriggerExit", "Near"), 0);
    root.transform().SetPosition(Vector3::zero);
    world.FixedSteps(2);
    EXPECT_EQ(volume.Count("TriggerEnter", "Far"), 2);
    EXPECT_EQ(volume.Count("TriggerEnter", "Near"), 1);
    EXPECT_EQ(volume.Count("TriggerExit"), 1);
}

} // namespace
} // namespace engine::testing
