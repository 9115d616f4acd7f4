/*
 * Pins down the conventions and edge cases of the math types: a left-handed space with +Z forward,
 * angles in degrees, and column matrices that apply their rightmost factor first. Results are
 * compared through small helpers that allow for rounding and print both sides on failure. Many
 * cases feed zero vectors, opposite directions, NaN or values past the int range, where a plain
 * formula would divide by zero or overflow. The expected outcome there is a defined fallback or a
 * saturated value.
 */
#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    // A NaN in the actual value makes the distance NaN and this comparison false, so it is
    // reported as a failure.
    if (Vector3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult Same(const Quaternion& actual, const Quaternion& expected) {
    // Relies on the quaternion's own equality, which accepts q and -q as the same rotation, so the
    // printed parts may differ in sign from what a test expects without failing it.
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") != ("
           << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ")";
}

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// ---------------------------------------------------------------------------------------------------
// Vectors

TEST(VectorTest, CrossFollowsTheLeftHandedAxes) {
    // Worked by components: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). The formula is the usual one; the
    // left hand comes from reading +Z as forward.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward));
}

TEST(VectorTest, NormalizedOfATinyVectorIsZero) {
    // Below a small length the direction is mostly rounding noise, so the result is zero and not a
    // unit vector. Callers must expect that. A length of 1e-6 is cut off here, while 1e-4 still
    // normalizes.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized().SqrMagnitude(), 0.0f);
    EXPECT_EQ(Vector3::zero.Normalized().SqrMagnitude(), 0.0f);
    EXPECT_EQ(Vector2(0, 5e-6f).Normalized().SqrMagnitude(), 0.0f);
    EXPECT_NEAR(Vector3(1e-4f, 0, 0).Normalized().Magnitude(), 1.0f, 1e-6f);
    Vector3 v(3, 0, 4);
    v.Normalize();
    // The vector has length 5, so its parts are 3 / 5 and 4 / 5.
    EXPECT_TRUE(Near(v, Vector3(0.6f, 0, 0.8f), 1e-6f));
}

TEST(VectorTest, EqualityMeansCloserThanTenMicrometres) {
    // The difference is 5e-6 here and 2e-5 in the next line, one on each side of the limit. Such
    // an equality is not transitive: many small steps can add up to an unequal vector.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000005f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1.00002f, 2, 3));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1.000005f, 2));
    EXPECT_FALSE(Vector2(1, 2) == Vector2(1.00002f, 2));
}

TEST(VectorTest, SlerpInterpolatesDirectionAndLength) {
    Vector3 half = Vector3::Slerp(Vector3::right * 2.0f, Vector3::forward * 4.0f, 0.5f);
    // Length and direction are blended separately: the lengths 2 and 4 give 3, and a right angle
    // gives 45 degrees. A straight blend would end at (1, 0, 2), which is shorter and leans
    // towards the longer vector.
    EXPECT_NEAR(half.Magnitude(), 3.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(half, Vector3::right), 45.0f, 1e-3f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right, Vector3::forward, 2.0f), Vector3::forward)); // clamped
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right, Vector3::forward, 0.0f), Vector3::right));

    // Opposite vectors turn through some perpendicular; zero vectors fall back to a straight blend.
    Vector3 opposite = Vector3::Slerp(Vector3::right, Vector3::left * 3.0f, 0.5f);
    // The cross product of opposite vectors is zero and gives no axis, which could turn into NaN.
    // Halfway through the 180 degrees the result must be perpendicular to the start, with the mean
    // length of 1 and 3.
    ASSERT_TRUE(IsFinite(opposite));
    EXPECT_NEAR(opposite.Magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(opposite, Vector3::right), 0.0f, 1e-5f);
    Vector3 fromZero = Vector3::Slerp(Vector3::zero, Vector3::forward * 2.0f, 0.25f);
    // With no direction to turn from, a quarter of the way to (0, 0, 2) is (0, 0, 0.5).
    EXPECT_TRUE(Near(fromZero, Vector3(0, 0, 0.5f)));
    EXPECT_TRUE(IsFinite(Vector3::Slerp(Vector3::zero, Vector3::zero, 0.5f)));
}

// The sign tells which way the turn runs about the axis, so the 45-degree row turns negative just
// because its axis points down. Opposite vectors have no side and count as +180. The tiny-angle
// check demands more than an arccosine in float: at 0.001 rad the cosine is about 1 - 5e-7, only
// some eight float steps below 1.
TEST(VectorTest, AnglesAndSignedAngles) {
    struct Case {
        Vector3 from, to, axis;
        float angle, signedAngle;
    } cases[] = {
        {Vector3::forward, Vector3::right, Vector3::up, 90, 90},
        {Vector3::forward, Vector3::left, Vector3::up, 90, -90},
        {Vector3::forward, Vector3::back, Vector3::up, 180, 180},
        {Vector3::forward, Vector3(1, 0, 1), Vector3::down, 45, -45},
        {Vector3::forward, Vector3::forward * 5.0f, Vector3::up, 0, 0},
        {Vector3::zero, Vector3::forward, Vector3::up, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f);
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-4f);
    }
    // Tiny angles stay accurate.
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3(0.001f, 0, 1)), 0.0572958f, 1e-5f);
    // 2D: counter-clockwise positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2::up, Vector2::right), 90.0f, 1e-4f);
    // A quarter turn counter-clockwise, so (1, 0) becomes (0, 1).
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
}

TEST(VectorTest, ProjectionsReflectionAndClamping) {
    Vector3 v(3, 4, 5);
    // The target vector need not be a unit vector: the dot product 40 over the squared length 100,
    // times 10, gives 4. Projecting onto zero has no direction and gives zero.
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3::up * 10.0f), Vector3(0, 4, 0)));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::up), Vector3(3, 0, 5)));
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3::zero), Vector3::zero));
    // The part along the normal is turned round: (1, -1, 0) + 2 * (0, 1, 0) = (1, 1, 0).
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0)));
    EXPECT_NEAR(Vector3::ClampMagnitude(v, 2.0f).Magnitude(), 2.0f, 1e-5f);
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(v, 100.0f), v));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(0, 0, 10), 3.0f), Vector3(0, 0, 3)));
    // A step longer than the remaining distance stops at the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(0, 0, 1), 3.0f), Vector3(0, 0, 1)));
    EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero, Vector3::one, 1.5f), Vector3::one));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 1.5f), Vector3::one * 1.5f));
    EXPECT_TRUE(Near(Vector3::Scale(v, Vector3(2, 0, -1)), Vector3(6, 0, -5)));
    EXPECT_TRUE(Near(Vector3::Min(v, Vector3(4, 1, 5)), Vector3(3, 1, 5)));
    EXPECT_TRUE(Near(Vector3::Max(v, Vector3(4, 1, 5)), Vector3(4, 4, 5)));
}

TEST(VectorTest, SmoothDampArrivesWithoutOvershootAndHonoursMaxSpeed) {
    Vector3 position = Vector3::zero;
    // State that SmoothDamp reads and writes; it has to be carried from one call to the next, or
    // the motion would start from rest every frame.
    Vector3 velocity = Vector3::zero;
    Vector3 target(0, 0, 10);
    float furthest = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        Vector3 before = position;
        position = Vector3::SmoothDamp(position, target, velocity, 0.3f, 5.0f, 1.0f / 60.0f);
        // At a top speed of 5 a frame of 1/60 s may cover at most 0.0833, with a little room for
        // rounding.
        EXPECT_LE(Vector3::Distance(before, position), 5.0f / 60.0f + 1e-4f) << "frame " << frame;
        furthest = std::max(furthest, position.z);
    }
    EXPECT_LE(furthest, 10.0f);
    // The 600 frames are 10 s, well beyond the 2 s that the distance of 10 needs at top speed.
    EXPECT_TRUE(Near(position, target, 1e-3f));

    float value = 0.0f, speed = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        value = Mathf::SmoothDamp(value, -4.0f, speed, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        // The same rule towards a negative target, where overshooting would mean going below -4.
        EXPECT_GE(value, -4.0f);
    }
    EXPECT_NEAR(value, -4.0f, 1e-3f);
    // No time passing changes nothing.
    speed = 2.0f;
    float still = Mathf::SmoothDamp(1.0f, 5.0f, speed, 0.2f, Mathf::Infinity, 0.0f);
    // Both values must come back exactly. Dividing by the zero time step would give an infinite or
    // NaN speed that spoils the later frames.
    EXPECT_EQ(still, 1.0f);
    EXPECT_EQ(speed, 2.0f);
}

TEST(VectorTest, IntVectorsSaturate) {
    EXPECT_EQ(Vector2Int(1, 2) + Vector2Int(3, 4), Vector2Int(4, 6));
    // Signed overflow is undefined in C++, so a component that would leave the int range stops at
    // its end, while the others are added as usual.
    EXPECT_EQ(Vector3Int(INT_MAX, 0, INT_MIN) + Vector3Int(1, 1, -1), Vector3Int(INT_MAX, 1, INT_MIN));
    // The negative of INT_MIN does not fit in an int and becomes INT_MAX.
    EXPECT_EQ(-Vector2Int(INT_MIN, 3), Vector2Int(INT_MAX, -3));
    EXPECT_EQ(Vector3Int(1, 2, 3) - Vector3Int::one, Vector3Int(0, 1, 2));
}

// ---------------------------------------------------------------------------------------------------
// Quaternions

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    // Positive pitch turns the nose down, positive yaw turns it right and positive roll lifts the
    // right side.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right));
    // Pitch down first, then yaw: the nose ends up pointing right and down.
    EXPECT_TRUE(Near(Quaternion::Euler(45, 90, 0) * Vector3::forward, Vector3(0.70710678f, -0.70710678f, 0)));

    // Includes negative angles, angles beyond a half turn and pitches of exactly 90 and -90
    // degrees.
    const Vector3 angles[] = {{30, 0, 0},     {0, 40, 0},      {0, 0, 50},   {10, 20, 30},
                              {-80, 170, 45}, {200, -30, 300}, {90, 45, 45}, {-90, 10, 80}};
    for (const Vector3& e : angles) {
        // A product applies its rightmost factor first, so this reads as roll, then pitch, then
        // yaw.
        Quaternion composed =
            Quaternion::Euler(0, e.y, 0) * Quaternion::Euler(e.x, 0, 0) * Quaternion::Euler(0, 0, e.z);
        EXPECT_TRUE(Same(Quaternion::Euler(e), composed)) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(QuaternionTest, EulerAnglesRoundTripInsideZeroTo360) {
    // The rows at a pitch of 90, -90 and 270 are the poles, where only the combination of y and z
    // is determined. The last two rows sit just below zero.
    const Vector3 angles[] = {{0, 0, 0},   {10, 20, 30}, {-10, -20, -30}, {350, 200, 5},   {89.9f, 10, 20},
                              {90, 30, 0}, {90, 30, 40}, {-90, 10, 80},   {270, 45, 10},   {180, 0, 0},
                              {0, 180, 0}, {0, 0, 180},  {45, 360, 720},  {-0.001f, 0, 0}, {0, -1e-6f, 0}};
    for (const Vector3& e : angles) {
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Catches negative zero as well, which a comparison with 0 would let through.
            EXPECT_FALSE(std::signbit(back[i])) << e.x << " " << e.y << " " << e.z;
            // Adding 360 to -1e-6 rounds to exactly 360 in float, so such a value has to wrap to 0
            // to stay inside the range.
            EXPECT_LT(back[i], 360.0f) << e.x << " " << e.y << " " << e.z;
        }
        // Compares rotations and not angles, because several sets of angles describe the same
        // rotation.
        EXPECT_TRUE(Same(Quaternion::Euler(back), q)) << e.x << " " << e.y << " " << e.z;
    }
    // Away from the poles the canonical angles come back as given.
    EXPECT_TRUE(Near(Quaternion::Euler(30, 40, 50).eulerAngles(), Vector3(30, 40, 50), 1e-3f));
    // Negative angles return with 360 added, so -30 reads 330.
    EXPECT_TRUE(Near(Quaternion::Euler(-30, -40, -50).eulerAngles(), Vector3(330, 320, 310), 1e-3f));
    // Gimbal lock puts the whole turn into y.
    Vector3 locked = Quaternion::Euler(90, 30, 0).eulerAngles();
    // The tolerance is wide because the arcsine is very steep near 90 degrees, so a tiny rounding
    // error grows into a visible angle.
    EXPECT_NEAR(locked.x, 90.0f, 1e-2f);
    EXPECT_EQ(locked.z, 0.0f);

    // A fixed seed gives the same samples in every run, so the number of a failing sample can be
    // looked up again.
    RandomSource random(7);
    for (int i = 0; i < 2000; ++i) {
        Quaternion q = random.Rotation();
        EXPECT_TRUE(Same(Quaternion::Euler(q.eulerAngles()), q)) << "sample " << i;
    }
}

TEST(QuaternionTest, LookRotation) {
    // A zero direction gives nothing to look along, so the result is no rotation.
    EXPECT_TRUE(Same(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
    EXPECT_TRUE(Same(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));

    Quaternion right = Quaternion::LookRotation(Vector3::right);
    EXPECT_TRUE(Near(right * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(right * Vector3::up, Vector3::up));
    EXPECT_TRUE(Same(right, Quaternion::Euler(0, 90, 0)));

    Vector3 dir = Vector3(1, -2, 3).Normalized();
    // The length of the direction must not matter, hence the factor 7.
    Quaternion q = Quaternion::LookRotation(dir * 7.0f, Vector3::up);
    EXPECT_TRUE(Near(q * Vector3::forward, dir));
    // A right axis without a y part means the view is level, and the next check rules out the
    // level but upside-down solution.
    EXPECT_NEAR((q * Vector3::right).y, 0.0f, 1e-5f); // no roll
    EXPECT_GT((q * Vector3::up).y, 0.0f);

    // Forward parallel to up still yields a proper rotation that points +Z along forward.
    for (const Vector3& f : {Vector3::up, Vector3::down, Vector3(0, 3, 0)}) {
        // The cross product of forward and up is zero here, so another side axis has to be found.
        // Only a unit rotation and the direction of forward are demanded; the roll is left open.
        Quaternion p = Quaternion::LookRotation(f, Vector3::up);
        ASSERT_TRUE(IsFinite(p));
        EXPECT_NEAR(Quaternion::Dot(p, p), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(p * Vector3::forward, f.Normalized()));
    }
    Quaternion degenerateUp = Quaternion::LookRotation(Vector3::right, Vector3::zero);
    EXPECT_TRUE(Near(degenerateUp * Vector3::forward, Vector3::right));
}

TEST(QuaternionTest, FromToRotation) {
    struct Case {
        Vector3 from, to;
    } cases[] = {
        {Vector3::forward, Vector3::right},      {Vector3::up, Vector3(1, 1, 0)},
        {Vector3::forward, Vector3::back},       {Vector3::up, Vector3::down},
        {Vector3::right * 3.0f, Vector3::right}, {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
    };
    for (const Case& c : cases) {
        // In the three rows with opposite vectors any perpendicular axis would do, so the test
        // checks where the vector lands and not which rotation was chosen. Neither input has to be
        // a unit vector.
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        ASSERT_TRUE(IsFinite(q));
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized()));
    }
    EXPECT_TRUE(Same(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity));
}

TEST(QuaternionTest, AnglesInterpolationAndInverse) {
    Quaternion a = Quaternion::Euler(10, 20, 30);
    Quaternion b = Quaternion::Euler(0, 110, 0);
    EXPECT_TRUE(Same(Quaternion::Inverse(a) * a, Quaternion::identity));
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * Vector3(1, 2, 3)), Vector3(1, 2, 3)));

    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 30, 0)), 30.0f, 1e-3f);
    // A turn of 270 degrees is reported as the 90 degrees of the shorter way round.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
    // Half of 0.01 degrees has a cosine that rounds to 1 in float, so an arccosine of the dot
    // product would give 0 here.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 0.01f, 0)), 0.01f, 1e-4f);

    Quaternion yaw0 = Quaternion::identity, yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Same(Quaternion::Slerp(yaw0, yaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(Same(Quaternion::Slerp(yaw0, yaw90, 3.0f), yaw90));
    EXPECT_TRUE(Same(Quaternion::SlerpUnclamped(yaw0, yaw90, 2.0f), Quaternion::Euler(0, 180, 0)));
    // Lerp blends the components in a straight line, but halfway between two rotations symmetry
    // puts it on the same result as Slerp.
    EXPECT_TRUE(Same(Quaternion::Lerp(yaw0, yaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Slerp takes the short way even when the quaternions sit in opposite hemispheres.
    Quaternion flipped(-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w);
    // The raw dot product is negative, about -0.707. Without a change of sign the blend would go
    // the long way of 270 degrees, and its middle would be a yaw of -135.
    EXPECT_TRUE(Same(Quaternion::Slerp(yaw0, flipped, 0.5f), Quaternion::Euler(0, 45, 0)));

    Quaternion step = Quaternion::RotateTowards(a, b, 10.0f);
    EXPECT_NEAR(Quaternion::Angle(a, step), 10.0f, 1e-2f);
    // Being 10 degrees from the start and 10 degrees closer to the end together mean that the step
    // lies on the direct path.
    EXPECT_NEAR(Quaternion::Angle(step, b), Quaternion::Angle(a, b) - 10.0f, 1e-2f);
    EXPECT_TRUE(Same(Quaternion::RotateTowards(a, b, 1000.0f), b));

    float angle;
    Vector3 axis;
    Quaternion::AngleAxis(70, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3(1, 1, 0).Normalized()));
    // No rotation has no axis of its own, so the angle must be 0 and the axis merely usable.
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(IsFinite(axis));

    // A zero quaternion or a zero axis describes no rotation and falls back to identity.
    EXPECT_TRUE(Same(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::identity));
    EXPECT_TRUE(Same(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity));
    // q and -q are the same rotation.
    EXPECT_TRUE(a == Quaternion(-a.x, -a.y, -a.z, -a.w));
    EXPECT_TRUE(a != b);
}

TEST(QuaternionTest, GlmConversionsAgree) {
    Quaternion q = Quaternion::Euler(20, -35, 60);
    Vector3 v(1, -2, 0.5f);
    glm::vec3 rotated = q.ToGlm() * v.ToGlm();
    // Needed beside the round trip: if both conversions mixed up the order of the components in
    // the same way, the round trip alone would still pass.
    EXPECT_TRUE(Near(Vector3::FromGlm(rotated), q * v));
    EXPECT_TRUE(Same(Quaternion::FromGlm(q.ToGlm()), q));
}

// ---------------------------------------------------------------------------------------------------
// Matrices

TEST(MatrixTest, TrsScalesThenRotatesThenTranslates) {
    Vector3 position(1, 2, 3);
    Quaternion rotation = Quaternion::Euler(15, 40, -20);
    Vector3 scale(2, 0.5f, 3);
    Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);
    Vector3 p(0.3f, -1, 2);
    // The scale acts first and turns p into (0.6, -0.5, 6), which is then rotated and moved.
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), position + rotation * Vector3::Scale(scale, p)));
    EXPECT_TRUE(Near(m.MultiplyPoint(p), m.MultiplyPoint3x4(p)));
    // A direction is scaled and rotated but not moved.
    EXPECT_TRUE(Near(m.MultiplyVector(p), rotation * Vector3::Scale(scale, p)));
    EXPECT_TRUE(Near(m.GetPosition(), position));
    // Can be read back because the scale is positive and the matrix holds no shear.
    EXPECT_TRUE(Near(m.lossyScale(), scale));
    EXPECT_TRUE(Same(m.rotation(), rotation));

    Matrix4x4 composed =
        Matrix4x4::Translate(position) * Matrix4x4::Rotate(rotation) * Matrix4x4::Scale(scale);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Vector4(composed.GetColumn(c)), Vector4(m.GetColumn(c))) << c;

    // The inverse has to undo the uneven scale too, so a plain transpose of the rotation part
    // would fail here.
    Matrix4x4 roundTrip = m.inverse() * m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(roundTrip(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p));
}

TEST(MatrixTest, RowsColumnsAndTranspose) {
    Matrix4x4 m = Matrix4x4::Translate(Vector3(5, 6, 7));
    // The translation sits in the last column, and elements are addressed as (row, column).
    EXPECT_TRUE(Vector4(m.GetColumn(3)) == Vector4(5, 6, 7, 1));
    EXPECT_TRUE(Vector4(m.GetRow(0)) == Vector4(1, 0, 0, 5));
    EXPECT_EQ(m(1, 3), 6.0f);
    EXPECT_TRUE(Vector4(m.transpose().GetRow(3)) == Vector4(5, 6, 7, 1));
    m.SetRow(2, Vector4(9, 8, 7, 6));
    EXPECT_EQ(m(2, 0), 9.0f);
    // A row that was set must be visible through the columns, and rows count from 0, so row 2 is
    // the z part.
    EXPECT_EQ(m.GetColumn(0).z, 9.0f);
    EXPECT_TRUE(Matrix4x4().isIdentity());
    // Valid indices are 0 to 3, and anything else throws instead of reading past the matrix.
    EXPECT_THROW(m.GetColumn(4), std::out_of_range);
    EXPECT_TRUE(Vector4(Matrix4x4::Scale(Vector3(2, 3, 4)) * Vector4(1, 1, 1, 1)) == Vector4(2, 3, 4, 1));
}

TEST(MatrixTest, PerspectiveLooksDownPlusZWithOpenGlDepth) {
    Matrix4x4 p = Matrix4x4::Perspective(90.0f, 2.0f, 1.0f, 100.0f);
    // MultiplyPoint divides by w, so the near plane lands at -1 and the far plane at 1.
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, 1)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, 100)).z, 1.0f, 1e-4f);
    // 90 degrees vertical: the top edge at z = 10 is y = 10; aspect 2 puts the right edge at x = 20.
    Vector3 corner = p.MultiplyPoint(Vector3(20, 10, 10));
    // The half height at depth 10 is 10 * tan(45) = 10 and the half width is twice that, so the
    // point (20, 10) maps to (1, 1).
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);

    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0, 10);
    // Without perspective the box is just rescaled: x from -4..4, y from -2..2 and z from 0..10,
    // each onto -1..1.
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 2, 0)), Vector3(1, 1, -1)));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -2, 10)), Vector3(-1, -1, 1)));
}

TEST(MatrixTest, LookAtIsCameraToWorld) {
    // The offset is (3, 0, 4) with length 5, which is the depth the target must have in camera
    // space. Both points share one height, so the camera's up stays the world's up.
    Vector3 from(1, 5, -3), to(4, 5, 1);
    Matrix4x4 camera = Matrix4x4::LookAt(from, to, Vector3::up);
    EXPECT_TRUE(Near(camera.GetPosition(), from));
    EXPECT_TRUE(Near(camera.MultiplyVector(Vector3::forward), (to - from).Normalized()));
    EXPECT_TRUE(Near(camera.MultiplyVector(Vector3::up), Vector3::up));
    // The view matrix takes the target onto the camera's +Z axis.
    EXPECT_TRUE(Near(camera.inverse().MultiplyPoint3x4(to), Vector3(0, 0, 5)));
}

// ---------------------------------------------------------------------------------------------------
// Mathf

TEST(MathfTest, DeltaAngleIsShortestAndInHalfOpenRange) {
    // The result lies above -180 and up to 180 inclusive, so a half turn is positive whichever way
    // it is asked for: 0 to -180 gives 180. Whole turns drop out, as with 540, which is also 180.
    struct Case {
        float current, target, delta;
    } cases[] = {
        {0, 190, -170}, {10, 350, -20}, {350, 10, 20}, {0, 180, 180},  {180, 0, 180},
        {0, -180, 180}, {0, 540, 180},  {0, 360, 0},   {-720, 30, 30}, {1080.5f, 0, -0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-3f)
            << c.current << " -> " << c.target;
}

TEST(MathfTest, MoveTowardsAngleTakesTheShortWay) {
    // The result is not wrapped: going from 0 to 270 by 10 gives -10, not 350. When the rest is
    // within reach, the target comes back as written, so 350 to 10 gives 10 and not 370.
    struct Case {
        float current, target, maxDelta, result;
    } cases[] = {
        {350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5}, {0, 90, 100, 90}, {0, 270, 10, -10},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.current, c.target, c.maxDelta), c.result, 1e-4f)
            << c.current << " -> " << c.target;
    // The short way is +20, and half of it added to 350 gives 360, again unwrapped.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, 2, 3), 2.0f);
}

TEST(MathfTest, SignRoundingAndWrapping) {
    // Zero counts as positive, whichever sign bit it carries.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    struct Case {
        float value, rounded;
    } halves[] = {{2.5f, 2}, {3.5f, 4},  {-2.5f, -2}, {-3.5f, -4},
                  {0.5f, 0}, {1.49f, 1}, {1.51f, 2},  {-0.6f, -1}};
    for (const Case& c : halves) {
        EXPECT_EQ(Mathf::Round(c.value), c.rounded) << c.value;
        EXPECT_EQ(Mathf::RoundToInt(c.value), static_cast<int>(c.rounded)) << c.value;
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    // Converting a float outside the int range is undefined in C++, so the value is held at the
    // nearest limit, and NaN becomes 0.
    EXPECT_EQ(Mathf::CeilToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(kNaN), 0);
    EXPECT_EQ(Mathf::Repeat(-1, 360), 359.0f);
    EXPECT_EQ(Mathf::Repeat(720, 360), 0.0f);
    // In float -1e-6 + 360 rounds to 360, which would fall outside the range that callers rely on
    // for indexing or wrapping.
    EXPECT_LT(Mathf::Repeat(-1e-6f, 360), 360.0f);
    // The value runs up to 2 and back: 3 is one past the turn and gives 1, and 5 is one into the
    // next round of length 4.
    EXPECT_EQ(Mathf::PingPong(3, 2), 1.0f);
    EXPECT_EQ(Mathf::PingPong(5, 2), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    // An empty range would divide by zero and gives 0 instead.
    EXPECT_EQ(Mathf::InverseLerp(10, 10, 15), 0.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, -1), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    // The two numbers are a single float step apart.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_EQ(Mathf::Abs(INT_MIN), INT_MAX);
}

// The inputs are doubles because float cannot tell these neighbours of the int limits apart. The
// row 2147483647.9 still fits once its fraction is cut, and so does -2147483648.9, whereas
// 2147483648.0 is already too large.
TEST(MathfTest, TruncToIntSaturates) {
    struct Case {
        double value;
        int expected;
    } cases[] = {
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {2147483648.0, INT_MAX},
        {2147483647.9, INT_MAX},
        {1e300, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {2.9, 2},
        {-2.9, -2},
        {-0.1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncToInt(c.value), c.expected) << c.value;
        EXPECT_EQ(Mathf::TruncToInt(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(Mathf::FloorToInt(kInf), INT_MAX);
    EXPECT_EQ(Mathf::CeilToInt(-kInf), INT_MIN);
}

TEST(MathfTest, SaturatingIntegerArithmetic) {
    EXPECT_EQ(SatAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(SatAdd(INT_MIN, -1), INT_MIN);
    // The limits themselves are ordinary inputs: this sum fits and must not be clamped.
    EXPECT_EQ(SatAdd(INT_MAX, INT_MIN), -1);
    EXPECT_EQ(SatSub(INT_MIN, 1), INT_MIN);
    EXPECT_EQ(SatSub(0, INT_MIN), INT_MAX);
    // The true product is 2^32, which would wrap to 0 in 32 bits.
    EXPECT_EQ(SatMul(65536, 65536), INT_MAX);
    EXPECT_EQ(SatMul(-65536, 65536), INT_MIN);
    EXPECT_EQ(SatMul(INT_MIN, -1), INT_MAX);
    EXPECT_EQ(SatMul(INT_MAX, INT_MAX), INT_MAX);
    // 46341 squared is 2147488281, just past the limit of 2147483647, while 46340 squared still
    // fits and must come back exact.
    EXPECT_EQ(SatMul(-46341, 46341), INT_MIN);
    EXPECT_EQ(SatMul(46340, 46340), 2147395600);
    EXPECT_EQ(SaturateToInt(int64_t{1} << 40), INT_MAX);
    EXPECT_EQ(SaturateToInt(-(int64_t{1} << 40)), INT_MIN);
    EXPECT_EQ(SaturateToInt(-5), -5);
}

// ---------------------------------------------------------------------------------------------------
// Colours

TEST(ColorTest, BlendingAndBytes) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
    // Nothing is clamped at 1, alpha included, so doubling the way from clear to red gives 2 in
    // both channels.
    EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color::red, 2.0f), Color(2, 0, 0, 2));
    EXPECT_EQ(Color::red * Color::gray, Color(0.5f, 0, 0, 1));
    // Alpha is added like the other channels, so two opaque colours give 2.
    EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
    EXPECT_NE(Color::white, Color(1, 1, 1, 0.99f));

    // Half of 255 is 127.5 and becomes 128, so the conversion rounds and does not cut off.
    EXPECT_EQ(Color32(Color(1, 0.5f, 0, 1)), Color32(255, 128, 0, 255));
    // Values outside 0 to 1 are held at the ends, NaN becomes 0, and 0.2 * 255 = 51.
    EXPECT_EQ(Color32(Color(2, -1, kNaN, 0.2f)), Color32(255, 0, 0, 51));
    EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
}

} // namespace
} // namespace engine
