// The player's camera with the character backed into the level's walls: it stays out of
// the body, fades the body when it has to come close, and eases back out in the open.
#include "engine/camera/CameraTargetFade.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "tests/content/GameSession.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(CameraAtWall, TheCameraKeepsOutOfTheBodyFadesItWhenCloseAndEasesBackInTheOpen) {
    content::testing::GameSession g;
    g.Boot();
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    auto* fade = camera->GetComponent<CameraTargetFade>();
    ASSERT_NE(fade, nullptr);
    std::vector<Renderer*> renderers;
    fade->renderersRoot->gameObject().GetComponentsInChildren<Renderer>(renderers);
    ASSERT_FALSE(renderers.empty());
    g.Run(1);
    EXPECT_FLOAT_EQ(fade->fade(), 1.0f) << "in the open the body shows";

    // Facing north: the camera sits behind, to the south. The south wall's face is at
    // z = -20, the west one at x = -30.
    const struct {
        const char* where;
        Vector3 at;
        float lookDown; // mouse pixels (0.1 degree each)
    } walls[] = {
        {"back to the south wall", Vector3(0, 1, -19.6f), 0},
        {"in the south-west corner", Vector3(-29.68f, 1, -19.68f), 0},
        {"in the corner, looking down", Vector3(-29.68f, 1, -19.68f), 300},
        {"in the corner, looking up", Vector3(-29.68f, 1, -19.68f), -300},
    };
    for (const auto& wall : walls) {
        SCOPED_TRACE(wall.where);
        g.body().SetPosition(wall.at);
        if (wall.lookDown != 0) {
            g.input().MouseDelta(Vector2(0, -wall.lookDown));
            g.world.Frames(1);
        }
        float closest = 1e9f, leastFade = 1;
        g.Run(1.5f, [&] {
            float distance = fade->DistanceToBody(camera->transform().position());
            closest = std::min(closest, distance);
            leastFade = std::min(leastFade, fade->fade());
            if (distance < fade->fadeStart) {
                EXPECT_LT(fade->fade(), 1.0f) << "close to the body it fades";
            }
            for (Renderer* r : renderers)
                EXPECT_FLOAT_EQ(r->fade(), fade->fade());
        });
        EXPECT_GT(closest, 0.0f) << "the camera never comes inside the body";
        EXPECT_LT(closest, fade->fadeStart) << "the wall pushes the camera close";
        EXPECT_LT(leastFade, 1.0f);

        // Back in the open: the camera eases out over several frames, then the body shows.
        g.body().SetPosition(Vector3(0, 1, 0));
        if (wall.lookDown != 0) g.input().MouseDelta(Vector2(0, wall.lookDown));
        float last = fade->DistanceToBody(camera->transform().position());
        float biggestStep = 0;
        g.Run(2.5f, [&] {
            float distance = fade->DistanceToBody(camera->transform().position());
            biggestStep = std::max(biggestStep, distance - last);
            last = distance;
        });
        EXPECT_GT(last, 2.0f) << "the camera is back at its distance";
        EXPECT_LT(biggestStep, 0.5f) << "it moves out smoothly, not in a jump";
        EXPECT_FLOAT_EQ(fade->fade(), 1.0f);
    }
}

} // namespace
