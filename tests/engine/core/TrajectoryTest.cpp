/*
 * Checks predicted throws against closed-form physics: landing points, free flight, linear drag
 * and bounces. Most tests call PredictTrajectory directly and pass Floor as the collision query,
 * so no physics scene is needed; the last one drives the same prediction through a component on an
 * object. Each path is a list of steps with position, velocity and time, and a path that hits ends
 * with the landing as its last step.
 */
#include "engine/core/Trajectory.h"
#include "engine/core/Transform.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// A floor at height `height`: hit where a chord crosses it going down.
TrajectoryLinecast Floor(float height = 0.0f) {
    // The start must be strictly above the floor and the end at or below it, so a chord that
    // begins on the floor, as after a bounce, is no hit. This also keeps the divisor below
    // positive. From y = 3 to y = -1 with the floor at 0, s is 3 / 4. The height is captured by
    // value because the lambda outlives this call.
    return [height](const Vector3& from, const Vector3& to, TrajectoryHit& hit) {
        if (!(from.y > height && to.y <= height)) return false;
        float s = (from.y - height) / (from.y - to.y);
        hit.point = Vector3::LerpUnclamped(from, to, s);
        hit.normal = Vector3::up;
        return true;
    };
}

TEST(TrajectoryTest, AThrowLandsWhereTheBallisticFormulaSays) {
    const float g = 9.81f;
    struct Case {
        float angle, speed, height;
    } cases[] = {{45, 10, 0}, {45, 25, 0}, {30, 12, 0}, {60, 8, 0}, {45, 10, 3}, {10, 20, 1.5f}};
    for (const Case& c : cases) {
        float a = c.angle * Mathf::Deg2Rad;
        Vector3 velocity(0, c.speed * std::sin(a), c.speed * std::cos(a));
        TrajectoryPath path = PredictTrajectory({0, c.height, 0}, velocity, {}, Floor());
        ASSERT_TRUE(path.hit) << c.angle;
        float vy = velocity.y;
        // The positive root of height + vy * t - g * t * t / 2 = 0. At 45 degrees and speed 10
        // from height 0, vy is 7.07, the flight lasts about 1.44 s and the range is about 10.19.
        float flight = (vy + std::sqrt(vy * vy + 2 * g * c.height)) / g;
        float range = velocity.z * flight;
        // The landing lies on a straight chord between two points of the curve, hence the 1% of
        // slack for range and time; the height needs none beyond rounding.
        EXPECT_NEAR(path.steps.back().position.z, range, 0.01f * range) << c.angle << " " << c.speed;
        EXPECT_NEAR(path.steps.back().position.y, 0.0f, 1e-4f);
        EXPECT_NEAR(path.steps.back().time, flight, 0.01f * flight);
        EXPECT_TRUE(path.hitInfo.normal == Vector3::up);
    }
}

TEST(TrajectoryTest, StepsLieOnTheParabolaAtEveryTimeStep) {
    TrajectorySettings settings;
    settings.timeStep = 0.1f; // a coarse step does not bend the path
    settings.maxSteps = 30;
    Vector3 v0(2, 12, 5);
    Vector3 origin(1, 2, 3);
    TrajectoryPath path = PredictTrajectory(origin, v0, settings);
    EXPECT_FALSE(path.hit);
    // The starting point counts as a step too: 30 time steps give 31 entries.
    ASSERT_EQ(path.steps.size(), 31u);
    EXPECT_EQ(path.steps.front().position, origin);
    for (size_t i = 0; i < path.steps.size(); ++i) {
        float t = 0.1f * static_cast<float>(i);
        // Adding up velocities with a plain Euler step would be off by 9.81 * 0.1 * 3 / 2, about
        // 1.47, after 3 s, so the tolerance admits only the exact parabola.
        Vector3 expected = origin + v0 * t + settings.gravity * (0.5f * t * t);
        EXPECT_NEAR(Vector3::Distance(path.steps[i].position, expected), 0.0f, 1e-3f) << i;
        EXPECT_NEAR(path.steps[i].velocity.y, 12 - 9.81f * t, 1e-3f);
    }
}

TEST(TrajectoryTest, DragShortensTheThrowAndTendsToTerminalVelocity) {
    TrajectorySettings settings;
    settings.drag = 0.5f;
    Vector3 v0(0, 7.07f, 7.07f);
    // The floor is so far down that the default step limit ends this path first, which is why its
    // hit stays false.
    TrajectoryPath vacuum = PredictTrajectory({}, v0, {}, Floor(-1000));
    TrajectoryPath draggy = PredictTrajectory({}, v0, settings, Floor());
    TrajectoryPath vacuumLanding = PredictTrajectory({}, v0, {}, Floor());
    ASSERT_TRUE(draggy.hit);
    EXPECT_LT(draggy.steps.back().position.z, vacuumLanding.steps.back().position.z * 0.9f);
    EXPECT_FALSE(vacuum.hit);

    settings.maxSteps = 2000; // 40 s: far past the time constant of 2 s
    TrajectoryPath fall = PredictTrajectory({}, v0, settings);
    // Drag balances gravity at a speed of g / drag = 9.81 / 0.5 = 19.62, downwards.
    EXPECT_NEAR(fall.steps.back().velocity.y, -9.81f / 0.5f, 1e-2f);
    EXPECT_NEAR(fall.steps.back().velocity.z, 0.0f, 1e-3f);
    // Horizontal reach approaches v0 / k.
    EXPECT_NEAR(fall.steps.back().position.z, 7.07f / 0.5f, 1e-2f);
}

TEST(TrajectoryTest, BouncesStartANewPathWithTheReflectedVelocity) {
    TrajectorySettings settings;
    settings.maxBounces = 2;
    settings.bounciness = 0.5f;
    std::vector<TrajectoryPath> paths;
    PredictTrajectory({0, 0.01f, 0}, {0, 5, 5}, settings, Floor(), paths);
    // The first throw plus one path for each of the two bounces.
    ASSERT_EQ(paths.size(), 3u);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(paths[i].hit) << i;
    const TrajectoryStep& landing = paths[0].steps.back();
    const TrajectoryStep& relaunch = paths[1].steps.front();
    EXPECT_NEAR(relaunch.position.z, landing.position.z, 1e-3f);
    // Bounciness scales the whole reflected velocity, not only the part along the normal: z is
    // halved as well, while y is halved and flipped.
    EXPECT_NEAR(relaunch.velocity.z, landing.velocity.z * 0.5f, 1e-4f);
    EXPECT_NEAR(relaunch.velocity.y, -landing.velocity.y * 0.5f, 1e-4f);
    EXPECT_GT(paths[2].steps.back().position.z, paths[1].steps.back().position.z);

    settings.maxBounces = 0;
    // The vector still holds three paths from the call above; a size of 1 shows that its contents
    // are replaced, not appended to.
    PredictTrajectory({0, 0.01f, 0}, {0, 5, 5}, settings, Floor(), paths);
    EXPECT_EQ(paths.size(), 1u);
}

TEST(TrajectoryTest, ThePredictorThrowsFromItsObjectAndKeepsItsPaths) {
    testing::TestWorld world;
    GameObject& hand = world.Create("Hand");
    hand.transform().SetPosition({0, 2, 0});
    auto& predictor = hand.AddComponent<TrajectoryPredictor>();
    predictor.linecast = Floor();
    predictor.launchVelocity = {0, 5, 5};
    EXPECT_FALSE(predictor.HasPaths());
    // With no paths yet, the end point falls back to the position of the object.
    EXPECT_EQ(predictor.endPoint(), Vector3(0, 2, 0));

    predictor.Predict();
    ASSERT_TRUE(predictor.HasPaths());
    EXPECT_EQ(predictor.paths()[0].steps.front().position, Vector3(0, 2, 0));
    float landedAt = predictor.endPoint().z;
    EXPECT_NEAR(predictor.endPoint().y, 0.0f, 1e-4f);

    // Without predicting every frame, moving the hand leaves the paths as they were.
    hand.transform().SetPosition({0, 2, 10});
    world.Frames(2);
    EXPECT_NEAR(predictor.endPoint().z, landedAt, 1e-5f);
    predictor.predictEveryFrame = true;
    world.Frames(1);
    // The floor is the same at every z, so moving the hand by 10 shifts the whole path by 10.
    EXPECT_NEAR(predictor.endPoint().z, landedAt + 10, 1e-3f);

    // A launch point set by hand takes precedence over the object, which still stands at (0, 2,
    // 10).
    predictor.SetLaunchPoint({0, 7, 0});
    predictor.Predict();
    EXPECT_EQ(predictor.paths()[0].steps.front().position, Vector3(0, 7, 0));
    // Predicting every frame is still on, so a frame run before the check below would fill the
    // paths again.
    predictor.Clear();
    EXPECT_FALSE(predictor.HasPaths());
}

} // namespace
} // namespace engine
