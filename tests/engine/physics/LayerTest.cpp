/*
 * Checks which colliders may touch, as decided by the global layer matrix, by a collider's own
 * include and exclude masks, and by the layer of a child shape. The simulated tests put the ground
 * on layer 8, drop bodies onto it and read from their height whether it stopped them. The last
 * test looks at mask bits and layer names without stepping the world.
 */
#include "tests/support/PhysicsFixture.h"

namespace engine::testing {
namespace {

using Layers = PhysicsTest;

TEST_F(Layers, TheCollisionMatrixIsSymmetricAndDecidesWhoCollides) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_EQ(Physics::GetLayerCollisionMask(8) & (1 << 9), 0);
    EXPECT_NE(Physics::GetLayerCollisionMask(8) & (1 << 10), 0);

    BoxCollider& ground = Ground();
    ground.gameObject().SetLayer(8);
    struct Case {
        int layer;
        bool lands;
    };
    // Layer 9 was cut off from 8 above, 10 was left alone, and 8 shows that a layer still meets
    // itself.
    const Case cases[] = {{9, false}, {10, true}, {8, true}};
    std::vector<Rigidbody*> crates;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Rigidbody& crate = DynamicBox("Crate", Vector3(i * 3.0f, 1, 0));
        crate.gameObject().SetLayer(cases[i].layer);
        crates.push_back(&crate);
    }
    world.Seconds(1.0f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].layer);
        // A crate at rest has its centre near 0.5, while one that passes through has fallen about
        // 4.9 m in the second, so 0.4 separates them clearly.
        EXPECT_EQ(crates[i]->position().y > 0.4f, cases[i].lands);
    }
    // Changing the matrix at run time applies to bodies already in the world.
    Physics::IgnoreLayerCollision(8, 10);
    world.Seconds(0.5f);
    // Half a second of free fall is about 1.2 m, which takes the crate from 0.5 to roughly -0.7.
    EXPECT_LT(crates[1]->position().y, 0.0f);
    EXPECT_GT(crates[2]->position().y, 0.4f);
}

TEST_F(Layers, ColliderOverridesAddAndRemoveLayersAndExcludeWins) {
    BoxCollider& ground = Ground();
    ground.gameObject().SetLayer(8);
    Physics::IgnoreLayerCollision(8, 9);
    struct Case {
        int layer;
        LayerMask include, exclude;
        bool lands;
    };
    const Case cases[] = {
        {9, LayerMask::Layer(8), 0, false},                   // only one side accepts
        {0, 0, LayerMask::Layer(8), false},                   // excluded
        {0, LayerMask::Layer(8), LayerMask::Layer(8), false}, // exclude wins
        {0, 0, LayerMask::Layer(3), true},                    // other layers do not matter
    };
    std::vector<Rigidbody*> crates;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Rigidbody& crate = DynamicBox("Crate", Vector3(i * 3.0f, 1, 0));
        crate.gameObject().SetLayer(cases[i].layer);
        auto* box = crate.GetComponent<BoxCollider>();
        box->SetIncludeLayers(cases[i].include);
        box->SetExcludeLayers(cases[i].exclude);
        crates.push_back(&crate);
    }
    // With the ground accepting layer 9 too, the first crate lands.
    ground.SetIncludeLayers(LayerMask::Layer(9));
    world.Seconds(1.0f);
    EXPECT_GT(crates[0]->position().y, 0.4f);
    // Starts at 1 because row 0 describes a pair that just the crate accepts, and the ground's
    // include mask has since changed that.
    for (size_t i = 1; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crates[i]->position().y > 0.4f, cases[i].lands);
    }
}

TEST_F(Layers, ChildCollidersOfOneBodyKeepTheirOwnLayers) {
    Ground().gameObject().SetLayer(8);
    Physics::IgnoreLayerCollision(8, 9);
    GameObject& root = Object("Body", Vector3(0, 2, 0));
    GameObject& low = Object("Low", Vector3::zero, &root.transform());
    low.transform().SetLocalPosition(Vector3(0, -0.5f, 0));
    low.AddComponent<BoxCollider>();
    low.SetLayer(9); // passes through the ground
    GameObject& high = Object("High", Vector3::zero, &root.transform());
    high.transform().SetLocalPosition(Vector3(0, 0.5f, 0));
    high.AddComponent<BoxCollider>(); // stands on it
    auto& body = root.AddComponent<Rigidbody>();
    body.SetFreezeRotation(true);
    world.Seconds(2.0f);
    // The high box reaches down to the root's own height, so it rests with the root at 0. Had the
    // low box collided, the root would stop at 1.
    EXPECT_NEAR(body.position().y, 0.0f, 0.03f);
}

TEST_F(Layers, LayerMaskHelpers) {
    EXPECT_EQ(LayerMask::Of({0, 3, 31}).bits(), 0x80000009u);
    EXPECT_TRUE(LayerMask::Everything().Contains(17));
    // 40 modulo 32 is 8, so an unchecked shift that wraps would show up as layer 8.
    EXPECT_FALSE(LayerMask::Layer(40).Contains(8));
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    LayerMask::SetLayerName(8, "Character");
    EXPECT_EQ(LayerMask::NameToLayer("Character"), 8);
    EXPECT_EQ(LayerMask::LayerToName(8), "Character");
    // An unknown name adds no bit: 256 for layer 8 plus 1 for layer 0 gives 257.
    EXPECT_EQ(LayerMask::GetMask({"Character", "Missing", "Default"}).value, (1 << 8) | 1);
    EXPECT_EQ(LayerMask::NameToLayer("Missing"), -1);
}

} // namespace
} // namespace engine::testing
