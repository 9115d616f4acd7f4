// The game in a real window (run under xvfb-run; skipped without a display): the mouse
// turns the view without limit while captured, the quit prompt frees the pointer and
// holds the game still, and the click that captures the pointer after the window lost
// the focus does not fire.
#include "content/WindowPlay.h"
#include "content/Content.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/PointerCapture.h"
#include "engine/render/Window.h"
#include "engine/render/WindowRunner.h"
#include "foundation/input/GameControls.h"
#include "foundation/input/InputProvider.h"
#include "tests/content/GameSession.h"
#include "tests/content/WindowDriver.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using content::testing::FakeMouse;
using content::testing::PrivateDisplay;
using content::testing::PushKey;

namespace {

// Plays one windowed run as a script keyed to frame numbers: a callback after each frame sends
// input or records a value at set frames, and the expectations are checked once the run has ended.
// Input takes two routes. Mouse motion goes through the X server, while keys, clicks and focus
// changes are queued as SDL events that carry the current window's id, or 0 if there is none. A
// step's effect is read some frames after its input, so moving one frame number means checking its
// neighbours.
void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    if (Window* window = Window::Current()) event.window.windowID = SDL_GetWindowID(window->sdlWindow());
    SDL_PushEvent(&event);
}

// The point 160, 90 is the middle of the 320x180 window the test opens, so it has to move with
// that size.
void PushLeftButton(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = 160;
    event.button.y = 90;
    if (Window* window = Window::Current()) event.button.windowID = SDL_GetWindowID(window->sdlWindow());
    SDL_PushEvent(&event);
}

// Heading in degrees within -180..180, whatever the pitch: 0 looks along +z, 90 along +x. It
// wraps, so two headings can only be compared through a wrapped difference.
float Yaw(const Camera& camera) {
    Vector3 f = camera.transform().forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

TEST(WindowPlay, TheCapturedMouseTurnsTheViewFarAndThePromptFreesItAndHoldsTheGame) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    // Must come before the mouse, which connects to whatever DISPLAY names at that moment.
    // Destruction runs in reverse, so the mouse disconnects before the server is stopped.
    PrivateDisplay display;
    if (!display.ready()) GTEST_SKIP() << "no X server of its own (Xvfb) can start here";
    FakeMouse mouse;
    if (!mouse.ready()) GTEST_SKIP() << "the X server offers no XTest";
    content::testing::GameSession game;
    // Has to exist before the run opens its window, since it hooks up input when a window opens.
    content::testing::WindowInput input(game.world.world());
    content::RegisterAll();
    game.world.world().LoadScene(content::kBootScene);

    WindowOptions options;
    options.width = 320;
    options.height = 180;
    options.vsync = false;
    options.fixedFrameTime = 1.0f / 60.0f;
    // Must stay above the last scripted frame, 195, or the later steps never run.
    options.frames = 260;
    content::ConnectWindowPlay(game.world.world(), options);
    int hits = 0;
    engine::InputAction& hit = Korvane::InputProvider::GameControls().Player().Hit();
    // Firing is counted as performed Hit actions, not as shots or damage.
    Connection hitConnection = hit.performed.Add([&hits](InputAction::CallbackContext&) { ++hits; });

    // Frames 60..89: 100 px to the right each, 3,000 px in all. 120: Escape; 160: Escape.
    float turned = 0, lastYaw = 0;
    bool capturedBefore = false, freedByPrompt = false, capturedAfter = false, pausedScale = false;
    float timeAtPrompt = 0, timeBeforeClose = 0, yawAtPrompt = 0, yawBeforeClose = 0;
    Vector3 cameraAtPrompt, cameraBeforeClose;
    bool freedByFocus = false, capturedByClick = false;
    // If the click steps never ran, these stay at -1 and the last expectation fails, comparing -1
    // with 0.
    int hitsBeforeClick = -1, hitsAfterCapturingClick = -1, hitsAfterNextClick = -1;
    options.afterFrame = [&](int frame) {
        Camera* camera = Camera::main();
        PointerCapture* capture = PointerCapture::Current();
        if (!camera || !capture) return;
        float yaw = Yaw(*camera);
        // Adds up wrapped per-frame steps, so a turn from 175 to -176 counts as 9 and the sum can
        // pass 180. This holds while one frame turns less than 180 degrees.
        if (frame > 55 && frame <= 110) turned += Mathf::DeltaAngle(lastYaw, yaw);
        lastYaw = yaw;
        if (frame == 59) capturedBefore = capture->captured() && SDL_GetRelativeMouseMode();
        if (frame >= 60 && frame < 90) mouse.Move(100, 0);
        if (frame == 120) PushKey(SDLK_ESCAPE, true);
        if (frame == 125) {
            freedByPrompt = !capture->captured() && !SDL_GetRelativeMouseMode();
            pausedScale = Time::timeScale() == 0;
            timeAtPrompt = Time::time();
            cameraAtPrompt = camera->transform().position();
            yawAtPrompt = yaw;
            mouse.Move(300, 0); // the view must not turn while the prompt is open
        }
        if (frame == 155) {
            timeBeforeClose = Time::time();
            cameraBeforeClose = camera->transform().position();
            yawBeforeClose = yaw;
        }
        if (frame == 156) PushKey(SDLK_ESCAPE, true);
        if (frame == 160) capturedAfter = capture->captured() && SDL_GetRelativeMouseMode();
        // 170: the focus goes; 180: a click into the window captures the mouse; 190: a click.
        if (frame == 170) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (frame == 175) freedByFocus = !capture->captured();
        // The count is taken before the press is queued. The button stays down past the check at
        // 183 and is released at 185, so 190 is a fresh press.
        if (frame == 180) {
            hitsBeforeClick = hits;
            PushLeftButton(true);
        }
        if (frame == 183) {
            capturedByClick = capture->captured();
            hitsAfterCapturingClick = hits;
        }
        if (frame == 185) PushLeftButton(false);
        if (frame == 190) PushLeftButton(true);
        if (frame == 193) hitsAfterNextClick = hits;
        if (frame == 195) PushLeftButton(false);
    };
    ASSERT_EQ(RunWindowed(game.world.world(), options), 0);
    // The handler refers to the local counter, so it must go before the test returns.
    hit.performed.Remove(hitConnection);

    EXPECT_TRUE(capturedBefore) << "playing captures the mouse";
    EXPECT_GT(std::fabs(turned), 270.0f) << "3,000 px of motion turn the view past the screen's edge";
    EXPECT_TRUE(freedByPrompt) << "the prompt shows the cursor";
    EXPECT_TRUE(pausedScale);
    EXPECT_FLOAT_EQ(timeBeforeClose, timeAtPrompt) << "the game does not advance while the prompt is open";
    EXPECT_LT(Vector3::Distance(cameraAtPrompt, cameraBeforeClose), 1e-4f);
    EXPECT_NEAR(yawBeforeClose, yawAtPrompt, 1e-3f) << "the freed mouse does not turn the view";
    EXPECT_TRUE(capturedAfter) << "closing the prompt captures the mouse again";
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(freedByFocus) << "the window without the focus frees the mouse";
    EXPECT_TRUE(capturedByClick) << "a click into the window captures it again";
    EXPECT_EQ(hitsAfterCapturingClick, hitsBeforeClick) << "the capturing click does not fire";
    // Measured from before the capturing click, so a late shot from that click would fail here
    // too.
    EXPECT_EQ(hitsAfterNextClick, hitsBeforeClick + 1) << "the next click fires";
}

} // namespace
