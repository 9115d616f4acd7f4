// The main loop the app runs in a window (CI runs the suite under xvfb-run).
#include "engine/render/WindowRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestWorld.h"

#include <SDL.h>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace engine {
namespace {

// Presses keys on given frames, as a player would.
class KeyScript : public Component {
public:
    // Pairs of frame and key. Frames count from 1, because Update raises the counter before it
    // compares.
    std::vector<std::pair<int, SDL_Keycode>> keys;
    int frames = 0;
    void Update() override {
        ++frames;
        for (auto [frame, key] : keys) {
            if (frame != frames) continue;
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = key;
            // The press goes through SDL's own event queue, so the loop receives it when it next
            // polls, like input from a real keyboard.
            SDL_PushEvent(&event);
        }
    }
};

// Sets up a small world with a camera and the key script, plus options for a 160 x 120 window.
// Tests are skipped where no window can open.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
        world.Create("Camera").AddComponent<Camera>();
        script = &world.Create("Player").AddComponent<KeyScript>();
        options.width = 160;
        options.height = 120;
        options.vsync = false;
        // A fixed time step makes each run the same, however fast the machine draws.
        options.fixedFrameTime = 1.0f / 60.0f;
    }
    testing::TestWorld world;
    KeyScript* script = nullptr;
    WindowOptions options;
};

TEST_F(Runner, AScreenshotRunWritesThePngAfterItsFramesAndExits) {
    auto path = std::filesystem::temp_directory_path() / fmt::format("korvane-run-{}.png", ::getpid());
    options.frames = 5;
    options.screenshotPath = path;
    EXPECT_EQ(RunWindowed(world.world(), options), 0);
    // The script counts its updates, so this shows that exactly the requested number of frames
    // ran.
    EXPECT_EQ(script->frames, 5);
    auto image = Texture::Load(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 160);
    std::filesystem::remove(path);
    EXPECT_FALSE(world.world().System<RenderSystem>().hasWindow()) << "the world outlives the window";
}

TEST_F(Runner, EscapeAsksAndEnterQuits) {
    options.frames = 200;
    // Three Escapes come before Enter. The count is odd, so the question is open at frame 12 even
    // if each Escape toggles it.
    script->keys = {{3, SDLK_ESCAPE}, {6, SDLK_ESCAPE}, {9, SDLK_ESCAPE}, {12, SDLK_RETURN}};
    EXPECT_EQ(RunWindowed(world.world(), options), 0);
    EXPECT_GE(script->frames, 12);
    // Well below the limit of 200, so it was Enter that ended the run and not the frame count.
    EXPECT_LT(script->frames, 20);
}

TEST_F(Runner, EnterAloneDoesNotQuit) {
    options.frames = 12;
    // Enter at frame 3 has no question to answer, so the run goes on to its limit of 12.
    script->keys = {{3, SDLK_RETURN}};
    EXPECT_EQ(RunWindowed(world.world(), options), 0);
    EXPECT_EQ(script->frames, 12);
}

} // namespace
} // namespace engine
