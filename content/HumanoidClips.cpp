/*
 * Makes a humanoid's animation clips in code, from functions that give a whole-body pose at a
 * phase between 0 and 1. Poses are written as formulas or joined from a few fixed ones by Through,
 * and Author samples the result into rotation keys per bone, a hips position track and the foot
 * strike curve. MakeHumanoidClips runs Author for one clip after another and then hands the
 * finished clips to the mixers and transitions, which is why these are filled last. Nothing is
 * kept between calls.
 */
#include "content/HumanoidClips.h"

#include "content/Humanoid.h"
#include "engine/core/Mathf.h"

#include <array>
#include <cmath>
#include <functional>

namespace content {

using namespace engine;

namespace {

using B = HumanoidBone;
constexpr float kTau = 2 * Mathf::PI;

// One pose: a turn per bone (Euler degrees from the rest pose) and the hips' offset
// from their rest position.
struct Pose {
    std::array<Vector3, kHumanoidBoneCount> euler{};
    Vector3 hips;
    Vector3& operator[](B bone) { return euler[static_cast<size_t>(bone)]; }
};

using PoseAt = std::function<Pose(float phase)>;

// Samples `pose` at `keys` + 1 evenly spaced times over the clip (phase 0..1) onto every
// bone, and adds the foot strikes (phases) to the FootFall curve.
ClipPtr Author(std::string_view name, float length, bool loop, int keys, const PoseAt& pose,
               std::initializer_list<float> strikes, float scale) {
    auto clip = AnimationClip::Create(name);
    clip->SetLength(length);
    clip->SetLooping(loop);
    // Measured for the 1.8 m body, where scale is 1. A height of 0.9 gives 0.5, so a rest height
    // of 0.475 and hip offsets half as large; rotations need no scaling.
    Vector3 hipsRest = Vector3(0, 0.95f, 0) * scale;
    std::string hipsPath = HumanoidBonePath(B::Hips);
    std::array<std::string, kHumanoidBoneCount> paths;
    for (int b = 0; b < kHumanoidBoneCount; ++b)
        paths[static_cast<size_t>(b)] = HumanoidBonePath(static_cast<B>(b));
    // The <= gives the clip a key at both ends: the idle's 16 keys over 2 s make 17 samples, 0.125
    // s apart. `keys` is a divisor and must be above zero.
    for (int k = 0; k <= keys; ++k) {
        float phase = static_cast<float>(k) / static_cast<float>(keys);
        // A loop's last key is its first again, exactly.
        Pose p = pose(loop && k == keys ? 0.0f : phase);
        // Taken from the unwrapped phase, so a loop's closing key holds the pose of phase 0 but
        // sits at the full length.
        float time = phase * length;
        for (int b = 0; b < kHumanoidBoneCount; ++b)
            clip->AddRotationKey(paths[static_cast<size_t>(b)], time, p.euler[static_cast<size_t>(b)]);
        clip->AddPositionKey(hipsPath, time, hipsRest + p.hips * scale);
    }
    AnimationCurve& footFall = clip->Curve(kFootFallCurve);
    footFall.AddKey(0, 0);
    footFall.AddKey(length, 0);
    for (float strike : strikes) {
        float at = strike * length;
        // The pulse rises for 0.04 s and falls for 0.08 s: the walk's strike at 0.25 s has keys at
        // 0.21, 0.25 and 0.33. The clamps keep it inside the clip, as for JumpEnd, whose strike at
        // 0.01 s would otherwise begin at -0.03.
        footFall.AddKey(Mathf::Max(0.0f, at - 0.04f), 0);
        footFall.AddKey(at, 1);
        footFall.AddKey(Mathf::Min(length, at + 0.08f), 0);
    }
    // Set after the last key so that it covers the whole curve; straight ramps cannot overshoot
    // below 0 or above 1.
    footFall.SetLinearTangents();
    return clip;
}

float Sin(float phase) {
    return std::sin(kTau * phase);
}
float Cos(float phase) {
    return std::cos(kTau * phase);
}

// A gait cycle: left foot down at a quarter, right at three quarters. `stride` is the
// thigh swing (degrees), `knee` the swing-leg knee bend, `direction` -1 walks backwards;
// `sideways` swings the legs out to the side instead (1 right, -1 left).
Pose Gait(float phase, float stride, float knee, float arms, float bob, float lean, float direction,
          float sideways) {
    // At phase 0.25 a walk (stride 25, knee 45) has the left thigh's swing at -25 and the right's
    // at 25, with both knees at their base fold of 8. The hips dip twice per cycle, as their
    // cosine runs at double rate: -0.05 at a strike, -0.02 midway between strikes.
    Pose p;
    float s = Sin(phase), c = Cos(phase);
    auto leg = [&](B thigh, B shin, B foot, float sign) {
        float swing = -stride * s * sign * direction;
        // The knee folds while the leg swings through (the cosine's half for that leg).
        float fold = 8 + knee * Mathf::Max(0.0f, c * sign * direction);
        if (sideways != 0) {
            p[thigh] = Vector3(-fold * 0.3f, 0, stride * 0.6f * s * sign * sideways);
        } else {
            p[thigh] = Vector3(swing - fold * 0.35f, 0, 0);
        }
        p[shin] = Vector3(fold, 0, 0);
        // Reads the thigh just written, so it has to come last. It takes back half the leg's pitch
        // and roll: thigh -27.8 and shin 8 give a foot of 9.9.
        p[foot] = Vector3(-(p[thigh].x + fold) * 0.5f, 0, -p[thigh].z * 0.5f);
    };
    leg(B::LeftThigh, B::LeftShin, B::LeftFoot, 1);
    leg(B::RightThigh, B::RightShin, B::RightFoot, -1);
    // The arms swing against the legs: at phase 0.25 of the walk the left thigh is forward while
    // the left arm is at 18, behind the body.
    p[B::LeftArm] = Vector3(arms * s, 0, -6);
    p[B::RightArm] = Vector3(-arms * s, 0, 6);
    p[B::LeftForearm] = Vector3(-20 - arms * 0.6f, 0, 0);
    p[B::RightForearm] = Vector3(-20 - arms * 0.6f, 0, 0);
    p[B::Spine] = Vector3(lean, 4 * s, 0);
    p[B::Chest] = Vector3(lean * 0.5f, -6 * s, 0);
    p[B::Head] = Vector3(-lean * 0.8f, 2 * s, 0);
    // Lowest when a foot strikes (phases 0.25 and 0.75).
    p.hips = Vector3(0, -bob * (0.5f + 0.5f * std::cos(2 * kTau * (phase - 0.25f))) - 0.02f, 0);
    p[B::Hips] = Vector3(0, -5 * s, 0);
    return p;
}

Pose Idle(float phase) {
    Pose p;
    float breath = Sin(phase);
    p[B::Chest] = Vector3(-1.5f * breath, 0, 0);
    // The yaw runs at half rate: it goes from 0 to 3 degrees at mid-clip and back to 0, so the
    // head looks to one side and still meets the loop's start.
    p[B::Head] = Vector3(1.0f * breath, 3 * Sin(phase * 0.5f), 0);
    p[B::LeftArm] = Vector3(2 * breath, 0, -5);
    p[B::RightArm] = Vector3(2 * breath, 0, 5);
    p[B::LeftForearm] = Vector3(-12, 0, 0);
    p[B::RightForearm] = Vector3(-12, 0, 0);
    // Thigh -4, shin 8 and foot -4 add up to zero, which keeps the soles level with the knees
    // slightly bent.
    for (B thigh : {B::LeftThigh, B::RightThigh})
        p[thigh] = Vector3(-4, 0, 0);
    for (B shin : {B::LeftShin, B::RightShin})
        p[shin] = Vector3(8, 0, 0);
    for (B foot : {B::LeftFoot, B::RightFoot})
        p[foot] = Vector3(-4, 0, 0);
    p.hips = Vector3(0, -0.015f - 0.005f * breath, 0);
    return p;
}

// A crouch of `depth` (0..1): hips down, knees and hips folded, feet flat.
Pose Crouch(float depth, float arms) {
    Pose p;
    // The foot cancels the sum of both: at depth 0.5 the thigh is -35, the knee 60 and the foot
    // -25, so the soles stay level at any depth.
    float thigh = -70 * depth, knee = 120 * depth;
    for (B b : {B::LeftThigh, B::RightThigh})
        p[b] = Vector3(thigh, 0, 0);
    for (B b : {B::LeftShin, B::RightShin})
        p[b] = Vector3(knee, 0, 0);
    for (B b : {B::LeftFoot, B::RightFoot})
        p[b] = Vector3(-(thigh + knee), 0, 0);
    p[B::Spine] = Vector3(35 * depth, 0, 0);
    p[B::Head] = Vector3(-25 * depth, 0, 0);
    p[B::LeftArm] = Vector3(arms, 0, -8);
    p[B::RightArm] = Vector3(arms, 0, 8);
    p[B::LeftForearm] = Vector3(-30, 0, 0);
    p[B::RightForearm] = Vector3(-30, 0, 0);
    p.hips = Vector3(0, -0.42f * depth, -0.05f * depth);
    return p;
}

// Mixes the Euler angles number by number, so a hips pitch from -90 to 0 passes through -45. `t`
// is not clamped here; Through passes it in the range 0 to 1.
Pose Blend(const Pose& a, const Pose& b, float t) {
    Pose p;
    for (size_t i = 0; i < p.euler.size(); ++i)
        p.euler[i] = Vector3::LerpUnclamped(a.euler[i], b.euler[i], t);
    p.hips = Vector3::LerpUnclamped(a.hips, b.hips, t);
    return p;
}

// Piecewise poses at phases, smoothed between them.
PoseAt Through(std::vector<std::pair<float, Pose>> stops) {
    // Needs at least one stop, in rising phase order, with no two at the same phase, since the gap
    // between them is a divisor. The poses are moved into the returned function, which can
    // therefore outlive this call.
    return [stops = std::move(stops)](float phase) {
        if (phase <= stops.front().first) return stops.front().second;
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            if (phase <= stops[i + 1].first) {
                // JumpStart at phase 0.225, between stops at 0 and 0.45, gives t = 0.5. Smoothing
                // brings the motion to rest at each stop.
                float t = (phase - stops[i].first) / (stops[i + 1].first - stops[i].first);
                return Blend(stops[i].second, stops[i + 1].second, Mathf::SmoothStep(0, 1, t));
            }
        }
        return stops.back().second;
    };
}

// Lays the body down by pitching the Hips bone a quarter turn. The offset of -0.82 leaves the hips
// 0.13 m up for a 1.8 m body, as they rest at 0.95.
Pose Lying(bool faceDown) {
    Pose p;
    p[B::Hips] = Vector3(faceDown ? 90.0f : -90.0f, 0, 0);
    p.hips = Vector3(0, -0.82f, 0);
    p[B::LeftArm] = Vector3(faceDown ? -160.0f : -20.0f, 0, -30);
    p[B::RightArm] = Vector3(faceDown ? -160.0f : -20.0f, 0, 30);
    p[B::LeftForearm] = Vector3(-30, 0, 0);
    p[B::RightForearm] = Vector3(-30, 0, 0);
    p[B::LeftThigh] = Vector3(0, 0, -8);
    p[B::RightThigh] = Vector3(0, 0, 8);
    for (B foot : {B::LeftFoot, B::RightFoot})
        p[foot] = Vector3(faceDown ? 40.0f : -20.0f, 0, 0);
    return p;
}

// Kneeling on one knee, body upright.
Pose Kneel() {
    // Supplies the arms, forearms, head and feet; the legs, spine and hips offset are replaced
    // below.
    Pose p = Crouch(0.8f, -20);
    p[B::LeftThigh] = Vector3(-90, 0, 0);
    p[B::LeftShin] = Vector3(95, 0, 0);
    p[B::RightThigh] = Vector3(10, 0, 0);
    p[B::RightShin] = Vector3(100, 0, 0);
    p[B::Spine] = Vector3(25, 0, 0);
    p.hips = Vector3(0, -0.5f, 0);
    return p;
}

} // namespace

// Lists the clips by hand, so a new clip field has to be added here too.
std::vector<ClipPtr> HumanoidClips::all() const {
    return {idle,        walk,       run,         strafeForward, strafeBack,   strafeLeft,
            strafeRight, jumpStart,  flip,        jumpLoopUp,    jumpLoopDown, jumpEnd,
            airborneEnd, getUpProne, getUpSupine, fall,          fallWrithe};
}

HumanoidClips MakeHumanoidClips(float height) {
    float s = height / 1.8f;
    HumanoidClips c;
    c.idle = Author("Idle", 2.0f, true, 16, Idle, {}, s);
    c.walk = Author(
        "Walk", 1.0f, true, 16, [](float ph) { return Gait(ph, 25, 45, 18, 0.03f, 3, 1, 0); }, {0.25f, 0.75f},
        s);
    c.run = Author(
        "Run", 0.7f, true, 16, [](float ph) { return Gait(ph, 45, 90, 40, 0.06f, 12, 1, 0); }, {0.25f, 0.75f},
        s);
    c.strafeForward = Author(
        "StrafeForward", 0.7f, true, 16, [](float ph) { return Gait(ph, 40, 80, 30, 0.05f, 8, 1, 0); },
        {0.25f, 0.75f}, s);
    c.strafeBack = Author(
        "StrafeBack", 0.7f, true, 16, [](float ph) { return Gait(ph, 30, 70, 20, 0.05f, -2, -1, 0); },
        {0.25f, 0.75f}, s);
    c.strafeLeft = Author(
        "StrafeLeft", 0.7f, true, 16, [](float ph) { return Gait(ph, 35, 60, 15, 0.04f, 4, 1, -1); },
        {0.25f, 0.75f}, s);
    c.strafeRight = Author(
        "StrafeRight", 0.7f, true, 16, [](float ph) { return Gait(ph, 35, 60, 15, 0.04f, 4, 1, 1); },
        {0.25f, 0.75f}, s);

    Pose stand = Idle(0);
    Pose crouch = Crouch(0.45f, 30);
    Pose reach = Crouch(0.0f, -150);
    reach.hips = Vector3(0, 0.04f, 0);
    c.jumpStart =
        Author("JumpStart", 0.35f, false, 8, Through({{0, stand}, {0.45f, crouch}, {1, reach}}), {}, s);

    c.flip = Author(
        "Flip", 0.8f, false, 16,
        [](float ph) {
            Pose p = Crouch(0.9f * std::sin(Mathf::PI * ph), -60);
            // 0 and 360 degrees are the same orientation, so the turn lives in the keys between
            // them. With 16 steps the largest is about 34 degrees; far fewer keys would blur the
            // direction of the turn.
            p[B::Hips] = Vector3(360 * Mathf::SmoothStep(0, 1, ph), 0, 0);
            p.hips = Vector3(0, 0.35f * std::sin(Mathf::PI * ph), 0);
            return p;
        },
        {}, s);

    Pose rising = Crouch(0.25f, -110);
    rising[B::LeftThigh] = Vector3(-55, 0, 0);
    rising[B::RightThigh] = Vector3(-15, 0, 0);
    c.jumpLoopUp = Author(
        "JumpLoopUp", 0.6f, true, 8,
        [rising](float ph) {
            Pose p = rising;
            p[B::LeftArm].x += 6 * Sin(ph);
            p[B::RightArm].x -= 6 * Sin(ph);
            return p;
        },
        {}, s);
    c.jumpLoopDown = Author(
        "JumpLoopDown", 0.6f, true, 8,
        [](float ph) {
            Pose p = Crouch(0.1f, -30);
            p[B::LeftArm] = Vector3(-30, 0, -60 - 10 * Sin(ph));
            p[B::RightArm] = Vector3(-30, 0, 60 + 10 * Sin(ph));
            p[B::LeftThigh] = Vector3(-25 + 8 * Sin(ph), 0, 0);
            p[B::RightThigh] = Vector3(-10 - 8 * Sin(ph), 0, 0);
            return p;
        },
        {}, s);

    c.jumpEnd = Author("JumpEnd", 0.5f, false, 10,
                       Through({{0, Crouch(0.5f, 10)}, {0.3f, Crouch(0.35f, 0)}, {1, stand}}), {0.02f}, s);
    c.airborneEnd =
        Author("AirborneEnd", 0.6f, false, 12,
               Through({{0, Crouch(0.75f, 20)}, {0.35f, Crouch(0.6f, 10)}, {1, stand}}), {0.0f}, s);

    // The foot strikes at 0.3 and 0.65 match the kneel and the crouch; move a stop and its strike
    // has to move with it.
    c.getUpProne =
        Author("GetUpProne", 1.6f, false, 16,
               Through({{0, Lying(true)}, {0.3f, Kneel()}, {0.65f, Crouch(0.6f, -10)}, {1, stand}}),
               {0.3f, 0.65f, 0.95f}, s);
    c.getUpSupine = Author(
        "GetUpSupine", 1.6f, false, 16,
        Through({{0, Lying(false)}, {0.3f, Crouch(0.9f, -40)}, {0.65f, Crouch(0.6f, -10)}, {1, stand}}),
        {0.3f, 0.65f, 0.95f}, s);

    c.fall = Author(
        "Fall", 1.0f, true, 16,
        [](float ph) {
            Pose p = Crouch(0.15f, -40);
            p[B::LeftArm] = Vector3(-60 + 30 * Sin(ph), 0, -70 - 20 * Cos(ph));
            p[B::RightArm] = Vector3(-60 - 30 * Sin(ph), 0, 70 + 20 * Cos(ph));
            p[B::LeftThigh] = Vector3(-30 * Sin(ph), 0, -10);
            p[B::RightThigh] = Vector3(30 * Sin(ph), 0, 10);
            p[B::LeftShin] = Vector3(30 + 20 * Cos(ph), 0, 0);
            p[B::RightShin] = Vector3(30 - 20 * Cos(ph), 0, 0);
            return p;
        },
        {}, s);
    c.fallWrithe = Author(
        "FallWrithe", 1.5f, true, 12,
        [](float ph) {
            // Keeps the hips turned and lowered from Lying, so the limbs move while the body stays
            // on its back.
            Pose p = Lying(false);
            p[B::Spine] = Vector3(15 + 10 * Sin(ph), 0, 8 * Cos(ph));
            p[B::LeftThigh] = Vector3(-40 - 20 * Sin(ph), 0, -8);
            p[B::RightThigh] = Vector3(-20 + 20 * Sin(ph), 0, 8);
            p[B::LeftShin] = Vector3(60 + 20 * Sin(ph), 0, 0);
            p[B::RightShin] = Vector3(40 - 20 * Sin(ph), 0, 0);
            p[B::LeftArm] = Vector3(-40 + 20 * Cos(ph), 0, -30);
            p[B::RightArm] = Vector3(-50 - 20 * Cos(ph), 0, 30);
            return p;
        },
        {}, s);

    c.onGround.children = {{c.idle, 0}, {c.walk, 0.5f}, {c.run, 1}};
    c.strafe.children = {{c.idle, Vector2(0, 0)},
                         {c.strafeForward, Vector2(0, 1)},
                         {c.strafeBack, Vector2(0, -1)},
                         {c.strafeLeft, Vector2(-1, 0)},
                         {c.strafeRight, Vector2(1, 0)}};
    c.jumpLoop.children = {{c.jumpLoopDown, -1}, {c.jumpLoopUp, 1}};
    c.fallMixer.children = {{c.fallWrithe, 0}, {c.fall, 1}};
    for (auto* t : {&c.onGround, &c.jumpLoop, &c.fallMixer})
        t->fadeDuration = 0.3f;
    // Set apart because the braced list above can hold pointers of one type, and this mixer is of
    // another.
    c.strafe.fadeDuration = 0.3f;
    c.jumpStartTransition = ClipTransition(c.jumpStart, 0.15f);
    c.flipTransition = ClipTransition(c.flip, 0.15f);
    c.jumpEndTransition = ClipTransition(c.jumpEnd, 0.1f);
    c.airborneEndTransition = ClipTransition(c.airborneEnd, 0.1f);
    c.getUpProneTransition = ClipTransition(c.getUpProne, 0.25f);
    c.getUpSupineTransition = ClipTransition(c.getUpSupine, 0.25f);
    // The one-shot clips start over at every play: a get-up cut short by a new fall and
    // played again must run to its end again (its end is what stands the character up).
    // The landing clip continues, as it is asked for on every grounded frame.
    for (auto* t : {&c.jumpStartTransition, &c.flipTransition, &c.airborneEndTransition,
                    &c.getUpProneTransition, &c.getUpSupineTransition})
        t->normalizedStartTime = 0;
    return c;
}

} // namespace content
