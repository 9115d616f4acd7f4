/*
 * Checks the geometry of the built-in primitives and the vertex positions that skinning produces.
 * The primitive tests measure bounds and compare the winding of triangles with their normals. The
 * skinning tests bind a small mesh to a hips and hand chain, move or remove bones, and bake the
 * result into a plain mesh whose vertices can be compared with positions worked out by hand.
 */
#include "engine/render/Mesh.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Primitives, HaveTheirSizesAndWindClockwiseSeenFromOutside) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    } cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}},    {PrimitiveType::Sphere, {1, 1, 1}},
        {PrimitiveType::Capsule, {1, 2, 1}}, {PrimitiveType::Cylinder, {1, 2, 1}},
        {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        auto mesh = Mesh::CreatePrimitive(c.type);
        SCOPED_TRACE(mesh->name());
        // The tolerance leaves room for rounding in shapes whose points are computed from angles.
        EXPECT_NEAR(mesh->bounds().size().x, c.size.x, 1e-3f);
        EXPECT_NEAR(mesh->bounds().size().y, c.size.y, 1e-3f);
        EXPECT_NEAR(mesh->bounds().size().z, c.size.z, 1e-3f);
        EXPECT_EQ(mesh->vertices.size(), mesh->normals.size());
        EXPECT_EQ(mesh->vertices.size(), mesh->uv.size());
        // Without this a mesh with no triangles would pass the winding check below, as its loop
        // would never run.
        ASSERT_GT(mesh->triangleCount(), 0);
        // Front faces: Cross(b - a, c - a) along the outward vertex normals.
        int inward = 0;
        for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
            uint32_t a = mesh->triangles[i], b = mesh->triangles[i + 1], d = mesh->triangles[i + 2];
            Vector3 face =
                Vector3::Cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[d] - mesh->vertices[a]);
            // The three normals are added so that a curved face is judged by its overall
            // direction. A triangle with no area gives a zero cross product and is counted as
            // inward too. For a face towards -z, (0,0,0), (0,1,0), (1,0,0) gives the cross product
            // (0, 0, -1).
            if (Vector3::Dot(face, mesh->normals[a] + mesh->normals[b] + mesh->normals[d]) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(Primitives, RecalculateNormalsPointOutOfFrontFaces) {
    auto mesh = Mesh::CreatePrimitive(PrimitiveType::Quad);
    mesh->RecalculateNormals();
    for (const Vector3& n : mesh->normals)
        EXPECT_EQ(n, Vector3::back);
}

// A strip of two vertices, one on each of two bones named "Hips" and "Hand".
class Skinning : public ::testing::Test {
protected:
    Skinning() {
        mesh = Mesh::Create("Arm");
        mesh->vertices = {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0.5f, 0)};
        mesh->triangles = {0, 1, 2};
        mesh->boneWeights.resize(3);
        mesh->boneWeights[0].boneIndex0 = 0;
        mesh->boneWeights[0].weight0 = 1;
        mesh->boneWeights[1].boneIndex0 = 1;
        mesh->boneWeights[1].weight0 = 1;
        // Shared equally between bones 0 and 1, so its position is the average of where each bone
        // alone would put it.
        mesh->boneWeights[2] = BoneWeight{0, 1, 0, 0, 0.5f, 0.5f, 0, 0};
        // Bind poses: each bone's world-to-local at bind time (hand bone 1 m up).
        mesh->bindposes = {Matrix4x4::identity, Matrix4x4::Translate(Vector3(0, -1, 0))};
        mesh->boneNames = {"Hips", "Hand"};
        mesh->UploadMeshData();

        skeleton = &world.Create("Skeleton").transform();
        hips = &world.Create("Hips", skeleton).transform();
        hand = &world.Create("Hand", hips).transform();
        // Matches the second bind pose, which moves points down by 1. The two cancel out, so the
        // skeleton starts in the pose the mesh was modelled in.
        hand->SetLocalPosition(Vector3(0, 1, 0));
        renderer = &world.Create("Body").AddComponent<SkinnedMeshRenderer>(mesh);
    }
    testing::TestWorld world;
    std::shared_ptr<Mesh> mesh;
    Transform* skeleton;
    Transform* hips;
    Transform* hand;
    SkinnedMeshRenderer* renderer;
};

TEST_F(Skinning, BonesByNameMoveTheirVertices) {
    // The return value is the number of names with no matching transform, so 0 means both bones
    // were found.
    EXPECT_EQ(renderer->BindBonesByName(*skeleton), 0);
    ASSERT_EQ(renderer->bones().size(), 2u);
    EXPECT_EQ(renderer->bones()[1].get(), hand);

    Mesh baked;
    renderer->BakeMesh(baked);
    EXPECT_EQ(baked.vertices[1], Vector3(0, 1, 0)) << "the bind pose reproduces the mesh";

    // Vertex 1 sits at the hand's origin and follows it to (1, 1, 0). For vertex 2 the hips give
    // (0, 0.5, 0) and the hand gives (1, 0.5, 0), and half of each makes (0.5, 0.5, 0).
    hand->SetLocalPosition(Vector3(1, 1, 0));
    renderer->BakeMesh(baked);
    EXPECT_EQ(baked.vertices[0], Vector3(0, 0, 0));
    EXPECT_EQ(baked.vertices[1], Vector3(1, 1, 0));
    EXPECT_EQ(baked.vertices[2], Vector3(0.5f, 0.5f, 0)) << "half on each bone";

    // The hand is a child of the hips and turns with them: a quarter turn about z takes (1, 1, 0)
    // to (-1, 1, 0).
    hips->SetLocalEulerAngles(Vector3(0, 0, 90));
    renderer->BakeMesh(baked);
    EXPECT_EQ(baked.vertices[1], Vector3(-1, 1, 0));
}

TEST_F(Skinning, MissingBonesLeaveHolesAndTheLaterNamesakeWins) {
    Transform& second = world.Create("Hips", skeleton).transform(); // a later namesake
    mesh->boneNames = {"Hips", "Hand", "Tail"};
    EXPECT_EQ(renderer->BindBonesByName(*skeleton), 1);
    ASSERT_EQ(renderer->bones().size(), 3u);
    EXPECT_EQ(renderer->bones()[0].get(), &second);
    // The missing bone keeps its place as a null entry, so the indices stored in the bone weights
    // still point at the right bones.
    EXPECT_EQ(renderer->bones()[2].get(), nullptr);

    // A vertex whose only bone is gone stays with the renderer.
    renderer->SetBones(std::vector<Transform*>{hips, nullptr});
    // Baked positions are relative to the renderer, so a vertex that stays with it keeps (0, 1, 0)
    // wherever the renderer stands.
    renderer->transform().SetPosition(Vector3(0, 0, 3));
    Mesh baked;
    renderer->BakeMesh(baked);
    EXPECT_EQ(baked.vertices[1], Vector3(0, 1, 0));
    // No frame runs before the next bake, so a bone destroyed just now must already be treated as
    // missing.
    Object::Destroy(&hips->gameObject());
    renderer->BakeMesh(baked);
    EXPECT_EQ(baked.vertices[0], Vector3(0, 0, 0));
}

} // namespace
} // namespace engine
