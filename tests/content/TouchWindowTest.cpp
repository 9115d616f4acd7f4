// The touch layout in a real window (run under xvfb-run; skipped without a display): fingers
// reach the game as the window's own touch events, the stick runs the player and the Jump button
// jumps it.
#include "character/player/CharacterController.h"
#include "content/Content.h"
#include "content/TouchControls.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRunner.h"
#include "tests/support/TestWorld.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Plays a finger script through SDL's event queue, as a touch screen would, and watches the
// player: its start, where it stood when the stick was let go, and its highest point after.
class FingerScript : public Component {
public:
    Vector3 start, ranTo;
    float groundY = 0, highest = -1e9f;
    bool sawPlayer = false;

    void Update() override {
        auto* character = World::Current().FindFirstObjectOfType<Korvane::CharacterController>();
        GameObject* knob = GameObject::Find("MoveKnob");
        GameObject* jump = GameObject::Find("JumpButton");
        if (!character || !knob || !jump) return;
        const Vector3 at = character->rigidbody()->position();
        if (!sawPlayer) {
            sawPlayer = true;
            _frame = 0;
        }
        ++_frame;
        if (_frame == kSettle) start = at;
        if (_frame == kSettle) _knob = Screen(*knob);
        if (_frame == kSettle) Finger(SDL_FINGERDOWN, 1, _knob);
        if (_frame > kSettle && _frame <= kSettle + 10)
            Finger(SDL_FINGERMOTION, 1, _knob + Vector2(0, 12.0f * (_frame - kSettle)));
        if (_frame == kSettle + 100) {
            ranTo = at;
            Finger(SDL_FINGERUP, 1, _knob + Vector2(0, 120));
        }
        if (_frame == kSettle + 160) {
            groundY = at.y;
            Finger(SDL_FINGERDOWN, 2, Screen(*jump));
        }
        if (_frame == kSettle + 170) Finger(SDL_FINGERUP, 2, Screen(*jump));
        if (_frame > kSettle + 160) highest = std::max(highest, at.y);
    }

private:
    static constexpr int kSettle = 60;
    static Vector2 Screen(GameObject& object) {
        const Vector3 p = object.transform().position();
        return Vector2(p.x, p.y);
    }
    // Screen pixels (bottom-left origin) to SDL's touch coordinates (0..1 from the top-left).
    static void Finger(Uint32 type, SDL_FingerID finger, Vector2 at) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.x = at.x / static_cast<float>(Screen::width());
        event.tfinger.y = 1 - at.y / static_cast<float>(Screen::height());
        event.tfinger.pressure = type == SDL_FINGERUP ? 0 : 1;
        SDL_PushEvent(&event);
    }
    int _frame = 0;
    Vector2 _knob;
};

TEST(TouchWindow, SyntheticTouchesOnTheStickRunThePlayerAndOnJumpJumpIt) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TestWorld world;
    content::RegisterAll();
    content::SetTouchControls(true);
    world.world().LoadScene(content::kBootScene);
    GameObject& scriptObject = GameObject::Create("FingerScript");
    world.world().DontDestroyOnLoad(scriptObject);
    auto& script = scriptObject.AddComponent<FingerScript>();
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    options.frames = 330;
    options.fixedFrameTime = 1.0f / 60.0f;
    ASSERT_EQ(RunWindowed(world.world(), options), 0);
    ASSERT_TRUE(script.sawPlayer);
    const Vector3 ran = script.ranTo - script.start;
    EXPECT_GT(Vector2(ran.x, ran.z).Magnitude(), 3) << "the stick ran the player";
    EXPECT_GT(script.highest, script.groundY + 0.5f) << "the Jump button jumped it";
}

} // namespace
