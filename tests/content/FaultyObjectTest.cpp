// A faulty object in the game scene fails alone: its throwing step is logged and it is
// disabled, and the player still plays on.
#include "tests/content/GameSession.h"

#include <stdexcept>

using namespace engine;
using content::testing::GameSession;

namespace {

class ThrowsEveryUpdate : public Component {
public:
    void Update() override { throw std::runtime_error("a prop lost its mesh"); }
};

} // namespace

TEST(FaultyObject, AThrowingUpdateInTheGameSceneIsDisabledAndThePlayerRunsOn) {
    GameSession g;
    g.Boot();
    auto& faulty = g.world.Create("BrokenProp").AddComponent<ThrowsEveryUpdate>();
    const Vector3 start = g.position();
    g.input().Press("<Keyboard>/w");
    g.Run(1.5f);
    g.input().Release("<Keyboard>/w");
    EXPECT_FALSE(faulty.enabled());
    EXPECT_TRUE(g.world.log().Contains(
        LogLevel::Error, "Update of 'BrokenProp' (ThrowsEveryUpdate) threw: a prop lost its mesh"));
    EXPECT_GT(Vector3::Distance(g.position(), start), 1.0f) << "the player still moves";
}
