/*
 * Checks that a name registered twice, for a template or a scene, keeps its first builder, and
 * that an error is logged only when the second builder differs. The builders leave telltale marks,
 * layer 1 or 2 on the root or an object named after its scene, so the result of instantiating or
 * loading shows which builder ran.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {
void BuildA(GameObject& root) {
    root.SetLayer(1);
}
void BuildB(GameObject& root) {
    root.SetLayer(2);
}
void SceneA() {
    GameObject::Create("from A");
}
} // namespace

TEST(RegistryTest, ATemplateNameKeepsItsFirstBuilder) {
    TestWorld world;
    const Template& first = Template::Register("RegistryTest.Same", BuildA);
    // Comparing addresses shows that a repeated call hands back the entry made first, not an equal
    // copy.
    EXPECT_EQ(&Template::Register("RegistryTest.Same", BuildA), &first);
    EXPECT_EQ(world.log().Count(LogLevel::Error), 0) << "the same builder again is no error";

    // name | second builder: another function, or a lambda of its own
    const Template& lambdaFirst =
        Template::Register("RegistryTest.Lambda", [](GameObject& root) { root.SetLayer(1); });
    EXPECT_EQ(&Template::Register("RegistryTest.Same", BuildB), &first);
    // Each lambda expression has a type of its own, so this counts as another builder; with the
    // BuildB call above it makes the two errors counted below.
    EXPECT_EQ(&Template::Register("RegistryTest.Lambda", [](GameObject& root) { root.SetLayer(2); }),
              &lambdaFirst);
    EXPECT_EQ(world.log().Count(LogLevel::Error), 2);
    EXPECT_TRUE(world.log().Contains(
        LogLevel::Error,
        "Template 'RegistryTest.Same' is registered already with another builder; the first one stays"));
    // Layer 2 here would mean that the rejected builder had replaced the first one after all.
    EXPECT_EQ(world.world().Instantiate(first).layer(), 1);
    EXPECT_EQ(world.world().Instantiate(lambdaFirst).layer(), 1);
}

TEST(RegistryTest, ASceneNameKeepsItsFirstBuilder) {
    TestWorld world;
    SceneRegistry::Register("RegistryTest.Scene", SceneA);
    SceneRegistry::Register("RegistryTest.Scene", SceneA);
    EXPECT_EQ(world.log().Count(LogLevel::Error), 0);
    SceneRegistry::Register("RegistryTest.Scene", [] { GameObject::Create("from B"); });
    EXPECT_TRUE(world.log().Contains(
        LogLevel::Error,
        "Scene 'RegistryTest.Scene' is registered already with another builder; the first one stays"));
    world.world().LoadScene("RegistryTest.Scene", LoadSceneMode::Additive);
    world.Frames(1);
    EXPECT_NE(GameObject::Find("from A"), nullptr);
    EXPECT_EQ(GameObject::Find("from B"), nullptr);
}
